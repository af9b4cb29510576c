#include "platform/exception_guard.h"

#include "platform/control_text.h"
#include "platform/operator_dialogs.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <cstdio>
#include <stdexcept>

namespace platform {

namespace {

QMutex handlerMutex;
ExceptionHandler installedHandler;

void showUnhandled(const QString &text)
{
    std::fprintf(stderr, "talvo: %s\n", qPrintable(text));
    std::fflush(stderr);
    messageBox(QMessageBox::Critical, controlText(QStringLiteral("Erro")), text);
}

QString textOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

} // namespace

void setExceptionHandler(ExceptionHandler handler)
{
    QMutexLocker lock(&handlerMutex);
    installedHandler = std::move(handler);
}

void clearExceptionHandler()
{
    setExceptionHandler(nullptr);
}

bool hasExceptionHandler()
{
    QMutexLocker lock(&handlerMutex);
    return bool(installedHandler);
}

void reportException(std::exception_ptr error)
{
    ExceptionHandler handler;
    {
        QMutexLocker lock(&handlerMutex);
        handler = installedHandler;
    }
    if (!handler) {
        showUnhandled(textOf(error));
        return;
    }
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            handler(e);
        } catch (...) {
            handler(std::runtime_error("Erro desconhecido."));
        }
    } catch (...) {
        // The translator could not reach the database: show both texts raw.
        showUnhandled(textOf(error) + QStringLiteral("\n\n") + textOf(std::current_exception()));
    }
}

} // namespace platform
