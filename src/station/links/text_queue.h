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
    // `origin` names where the text came from (a connection), for the answer;
    // `refusal`, when set, says why the bytes are no text (the link refused
    // them), and `text` holds their start.
    void push(const QString &text, quint64 origin = 0, const QString &refusal = QString());
    // The oldest text, once there is one; an empty text when stopRequested
    // answers true first. Checks the stop request at least every 50 ms.
    // `origin` and `refusal`, when given, receive the text's.
    QString take(const std::function<bool()> &stopRequested, quint64 *origin = nullptr, QString *refusal = nullptr);
    void clear();
    QStringList pending() const;
    // How many texts from `origin` wait to be taken.
    qsizetype pendingFrom(quint64 origin) const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_pushed;
    struct Entry {
        QString text;
        quint64 origin;
        QString refusal;
    };
    std::deque<Entry> m_texts;
};
