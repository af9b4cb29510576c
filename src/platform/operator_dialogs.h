#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QDialog;

namespace platform {

// What an operator dialog asks; tests and unattended runs get this instead of
// a window on the screen.
struct OperatorDialog {
    QString kind;    // "warning", "information", "question", "error", "message"
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    bool sound = false;
};

// Receives every operator dialog while installed and returns the answer: a
// QMessageBox::StandardButton for message boxes, a QDialog result code for
// the library's own dialogs.
using DialogHandler = std::function<int(const OperatorDialog &)>;

void setDialogHandler(DialogHandler handler);

// Shows the dialog modally, or hands its description to the handler.
int execDialog(QDialog &dialog, const OperatorDialog &description);

// Shows the dialog without waiting for the operator and releases it once it
// is closed; with a handler installed the handler gets the description and
// the dialog is released at once. For messages whose reader must not hold up
// the work that raised them.
void showDialog(QDialog *dialog, const OperatorDialog &description);

// A standard message box (warning, information, question).
QMessageBox::StandardButton messageBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::Ok);

// The handler of unattended runs: writes the dialog to standard error and
// answers with its default button.
int answerUnattended(const OperatorDialog &dialog);

} // namespace platform
