#pragma once

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Conveyor texts handed from the link's event handler on the user-interface
// thread to the reading thread, in the order they arrived. A conveyor may
// send its next box while the previous one is still being recorded; that
// text waits its turn instead of replacing the one not yet taken.
class TextQueue {
public:
    void push(const QString &text);
    // The oldest text, once there is one; an empty text when stopRequested
    // answers true first. Checks the stop request at least every 50 ms.
    QString take(const std::function<bool()> &stopRequested);
    void clear();
    QStringList pending() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_pushed;
    std::deque<QString> m_texts;
};
