#include "labels/interface_usuario.h"

#include <QCoreApplication>
#include <QThread>

void ExecutarNaInterface(const std::function<void()> &passo)
{
    auto protegido = [&passo] {
        try {
            passo();
        } catch (...) {
        }
    };
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        protegido();
        return;
    }
    QMetaObject::invokeMethod(app, protegido, Qt::BlockingQueuedConnection);
}

void ExecutarNaInterfaceSemEspera(std::function<void()> passo)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        ExecutarNaInterface(passo);
        return;
    }
    QMetaObject::invokeMethod(app, [passo = std::move(passo)] { ExecutarNaInterface(passo); }, Qt::QueuedConnection);
}
