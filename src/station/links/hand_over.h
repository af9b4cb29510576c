#pragma once

#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>

// A text handed from an event handler on the user-interface thread to the
// reading thread: always replaced and read whole, under a lock. The reader
// sleeps on it until a new text, its time limit or its stop request.
class HandOver {
public:
    void set(const QString &text);
    QString get() const;
    void clear();
    // Returns the text once it is not empty, or an empty text when stopRequested
    // answers true or timeoutMs (when not negative) has passed. Checks the stop
    // request at least every 50 ms.
    QString waitNotEmpty(const std::function<bool()> &stopRequested, int timeoutMs = -1) const;
    // Each set() counts as a new text, even when it repeats the previous one.
    quint64 sequence() const;
    // Waits until a text is set after `sequence` (or stop, or the time limit).
    void waitNext(quint64 sequence, const std::function<bool()> &stopRequested, int timeoutMs) const;

private:
    bool waitUntil(const std::function<bool()> &done, const std::function<bool()> &stopRequested, int timeoutMs,
                   std::unique_lock<std::mutex> &lock) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QString m_text;
    quint64 m_sequence = 0;
};
