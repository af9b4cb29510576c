#include "station/hand_over.h"

#include <chrono>

void HandOver::set(const QString &text)
{
    {
        std::lock_guard lock(m_mutex);
        m_text = text;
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

QString HandOver::waitFor(const std::function<bool(const QString &)> &accept,
                          const std::function<bool()> &stopRequested, int timeoutMs) const
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (accept(m_text))
            return m_text;
        if (stopRequested && stopRequested())
            return QString();
        auto until = Clock::now() + std::chrono::milliseconds(50);
        if (timeoutMs >= 0) {
            if (Clock::now() >= deadline)
                return QString();
            until = std::min(until, deadline);
        }
        m_changed.wait_until(lock, until);
    }
}

QString HandOver::waitNotEmpty(const std::function<bool()> &stopRequested, int timeoutMs) const
{
    return waitFor([](const QString &text) { return !text.isEmpty(); }, stopRequested, timeoutMs);
}

QString HandOver::waitChange(const QString &known, const std::function<bool()> &stopRequested, int timeoutMs) const
{
    return waitFor([&known](const QString &text) { return !text.isEmpty() && text != known; }, stopRequested,
                   timeoutMs);
}
