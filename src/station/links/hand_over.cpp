#include "station/links/hand_over.h"

#include <chrono>

void HandOver::set(const QString &text)
{
    {
        std::lock_guard lock(m_mutex);
        m_text = text;
        ++m_sequence;
    }
    m_changed.notify_all();
}

QString HandOver::get() const
{
    std::lock_guard lock(m_mutex);
    return m_text;
}

void HandOver::clear()
{
    set(QString());
}

quint64 HandOver::sequence() const
{
    std::lock_guard lock(m_mutex);
    return m_sequence;
}

bool HandOver::waitUntil(const std::function<bool()> &done, const std::function<bool()> &stopRequested,
                         int timeoutMs, std::unique_lock<std::mutex> &lock) const
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (done())
            return true;
        if (stopRequested && stopRequested())
            return false;
        // Wake at least every 50 ms to see a stop request.
        auto until = Clock::now() + std::chrono::milliseconds(50);
        if (timeoutMs >= 0) {
            if (Clock::now() >= deadline)
                return false;
            until = std::min(until, deadline);
        }
        m_changed.wait_until(lock, until);
    }
}

QString HandOver::waitNotEmpty(const std::function<bool()> &stopRequested, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return waitUntil([this] { return !m_text.isEmpty(); }, stopRequested, timeoutMs, lock) ? m_text : QString();
}

void HandOver::waitNext(quint64 sequence, const std::function<bool()> &stopRequested, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    waitUntil([this, sequence] { return m_sequence != sequence; }, stopRequested, timeoutMs, lock);
}
