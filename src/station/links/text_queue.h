#pragma once

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

// Conveyor texts handed from the link's event handler on the user-interface
// thread to the reading thread, in the order they arrived. A conveyor may
// send its next box while the previous one is still being recorded; that
// text waits its turn instead of replacing the one not yet taken.
class TextQueue {
public:
    // `origin` names where the text came from (a connection), for the answer.
    void push(const QString &text, quint64 origin = 0);
    // The oldest text, once there is one; an empty text when stopRequested
    // answers true first. Checks the stop request at least every 50 ms.
    // `origin`, when given, receives the text's origin.
    QString take(const std::function<bool()> &stopRequested, quint64 *origin = nullptr);
    void clear();
    QStringList pending() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_pushed;
    std::deque<std::pair<QString, quint64>> m_texts;
};
