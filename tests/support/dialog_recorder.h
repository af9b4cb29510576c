#pragma once

#include "platform/operator_dialogs.h"

#include <QList>
#include <functional>

// Records every operator dialog while alive and answers it: with the given
// answer function, else with the dialog's default button (OK for the
// library's own dialogs).
class DialogRecorder {
public:
    explicit DialogRecorder(std::function<int(const platform::OperatorDialog &)> answer = nullptr);
    ~DialogRecorder();

    QList<platform::OperatorDialog> dialogs;

private:
    std::function<int(const platform::OperatorDialog &)> m_answer;
};
