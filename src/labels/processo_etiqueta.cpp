#include "labels/processo_etiqueta.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

bool TProcessoEtiqueta::terminado() const
{
    std::lock_guard lock(m_mutex);
    return m_terminado;
}

bool TProcessoEtiqueta::retornoValidacaoTesteira() const
{
    std::lock_guard lock(m_mutex);
    return m_retorno;
}

bool TProcessoEtiqueta::etiquetasProduzidas() const
{
    std::lock_guard lock(m_mutex);
    return m_produzidas;
}

QString TProcessoEtiqueta::falha() const
{
    std::lock_guard lock(m_mutex);
    return m_falha;
}

bool TProcessoEtiqueta::envioIncerto() const
{
    std::lock_guard lock(m_mutex);
    return m_envioIncerto;
}

void TProcessoEtiqueta::aguardar()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        std::unique_lock lock(m_mutex);
        m_condicao.wait(lock, [this] { return m_terminado; });
        return;
    }
    // An application-wide exit also ends nested loops, hence the loop.
    for (;;) {
        QEventLoop laco;
        {
            std::lock_guard lock(m_mutex);
            if (m_terminado)
                return;
            m_laco = &laco;
        }
        laco.exec();
        std::lock_guard lock(m_mutex);
        m_laco = nullptr;
    }
}

void TProcessoEtiqueta::concluir(bool retornoValidacaoTesteira, bool etiquetasProduzidas, const QString &falha,
                                 bool envioIncerto)
{
    std::lock_guard lock(m_mutex);
    m_terminado = true;
    m_retorno = retornoValidacaoTesteira;
    m_produzidas = etiquetasProduzidas;
    m_falha = falha;
    m_envioIncerto = !etiquetasProduzidas && envioIncerto;
    // Queued: the loop belongs to the user-interface thread and quits from there.
    if (m_laco)
        QMetaObject::invokeMethod(m_laco, &QEventLoop::quit, Qt::QueuedConnection);
    m_condicao.notify_all();
}
