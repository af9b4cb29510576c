#include "platform/operator_dialogs.h"

#include <QDialog>
#include <QMutex>
#include <QMutexLocker>
#include <cstdio>

namespace platform {

namespace {

// Built on first use: the library's load-time start-up may install a handler
// before this file's own static objects would have been initialised.
QMutex &handlerMutex()
{
    static QMutex mutex;
    return mutex;
}

DialogHandler &installedHandler()
{
    static DialogHandler handler;
    return handler;
}

DialogHandler currentHandler()
{
    QMutexLocker lock(&handlerMutex());
    return installedHandler();
}

QString iconKind(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Warning: return QStringLiteral("warning");
    case QMessageBox::Critical: return QStringLiteral("error");
    case QMessageBox::Question: return QStringLiteral("question");
    default: return QStringLiteral("information");
    }
}

} // namespace

void setDialogHandler(DialogHandler handler)
{
    QMutexLocker lock(&handlerMutex());
    installedHandler() = std::move(handler);
}

int execDialog(QDialog &dialog, const OperatorDialog &description)
{
    if (const DialogHandler handler = currentHandler())
        return handler(description);
    return dialog.exec();
}

QMessageBox::StandardButton messageBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                       QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton)
{
    if (const DialogHandler handler = currentHandler())
        return QMessageBox::StandardButton(handler({iconKind(icon), caption, text, buttons, defaultButton}));
    QMessageBox box(icon, caption, text, buttons);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

int answerUnattended(const OperatorDialog &dialog)
{
    std::fprintf(stderr, "[%s] %s: %s\n", qPrintable(dialog.kind), qPrintable(dialog.caption),
                 qPrintable(dialog.text));
    std::fflush(stderr);
    if (dialog.kind == QLatin1String("message") || dialog.kind == QLatin1String("error"))
        return QDialog::Accepted;
    return dialog.defaultButton;
}

} // namespace platform
