#include "platform/operator_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMutex>
#include <QMutexLocker>
#include <cstdio>

namespace platform {

namespace {

// Held in a function so that it is built on first use: the library installs
// the unattended handler from its load-time constructor, which may run before
// the dynamic initialisation of this file's globals and would be undone by it.
struct InstalledHandler {
    QMutex mutex;
    DialogHandler handler;
};

InstalledHandler &installed()
{
    static InstalledHandler instance;
    return instance;
}

DialogHandler currentHandler()
{
    QMutexLocker lock(&installed().mutex);
    return installed().handler;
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

// The window the operator works in: the active one, else the largest one
// shown (the station form is maximised).
QWidget *janelaDoOperador(const QWidget *dialogo)
{
    QWidget *ativa = QApplication::activeWindow();
    if (ativa && ativa != dialogo)
        return ativa;
    QWidget *maior = nullptr;
    for (QWidget *janela : QApplication::topLevelWidgets()) {
        if (janela == dialogo || !janela->isVisible() || janela->windowType() == Qt::Popup || janela->windowType() == Qt::ToolTip)
            continue;
        if (!maior || janela->width() * janela->height() > maior->width() * maior->height())
            maior = janela;
    }
    return maior;
}

// A dialog the library creates without a parent would open wherever the
// window manager puts it (a frameless one at the screen's corner): it opens
// over the middle of the operator's window instead.
void centrar(QDialog &dialogo)
{
    const QWidget *janela = janelaDoOperador(&dialogo);
    if (!janela || dialogo.parentWidget())
        return;
    dialogo.move(janela->frameGeometry().center() - QPoint(dialogo.width() / 2, dialogo.height() / 2));
}

} // namespace

void setDialogHandler(DialogHandler handler)
{
    QMutexLocker lock(&installed().mutex);
    installed().handler = std::move(handler);
}

int execDialog(QDialog &dialog, const OperatorDialog &description)
{
    if (const DialogHandler handler = currentHandler())
        return handler(description);
    centrar(dialog);
    return dialog.exec();
}

void showDialog(QDialog *dialog, const OperatorDialog &description)
{
    if (const DialogHandler handler = currentHandler()) {
        delete dialog;
        handler(description);
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    centrar(*dialog);
    dialog->open();
}

QMessageBox::StandardButton messageBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                       QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton)
{
    if (const DialogHandler handler = currentHandler())
        return QMessageBox::StandardButton(handler({iconKind(icon), caption, text, buttons, defaultButton}));
    // Qt centres a message box on its parent.
    QMessageBox box(icon, caption, text, buttons, janelaDoOperador(nullptr));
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
