#include "support/dialog_recorder.h"

#include <QDialog>

DialogRecorder::DialogRecorder(std::function<int(const platform::OperatorDialog &)> answer)
    : m_answer(std::move(answer))
{
    platform::setDialogHandler([this](const platform::OperatorDialog &dialog) {
        dialogs.append(dialog);
        if (m_answer)
            return m_answer(dialog);
        if (dialog.kind == QLatin1String("message") || dialog.kind == QLatin1String("error"))
            return int(QDialog::Accepted);
        return int(dialog.defaultButton);
    });
}

DialogRecorder::~DialogRecorder()
{
    // Nothing in a test may wait for a person.
    platform::setDialogHandler(platform::answerUnattended);
}
