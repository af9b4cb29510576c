#include "station/links/text_queue.h"

#include <algorithm>
#include <chrono>

void TextQueue::push(const QString &text, quint64 origin, const QString &refusal)
{
    {
        std::lock_guard lock(m_mutex);
        m_texts.push_back({text, origin, refusal});
    }
    m_pushed.notify_all();
}

QString TextQueue::take(const std::function<bool()> &stopRequested, quint64 *origin, QString *refusal)
{
    std::unique_lock lock(m_mutex);
    while (m_texts.empty()) {
        if (stopRequested())
            return QString();
        m_pushed.wait_for(lock, std::chrono::milliseconds(50));
    }
    Entry entry = std::move(m_texts.front());
    m_texts.pop_front();
    if (origin)
        *origin = entry.origin;
    if (refusal)
        *refusal = std::move(entry.refusal);
    return std::move(entry.text);
}

void TextQueue::clear()
{
    std::lock_guard lock(m_mutex);
    m_texts.clear();
}

QStringList TextQueue::pending() const
{
    std::lock_guard lock(m_mutex);
    QStringList texts;
    for (const auto &entry : m_texts)
        texts << entry.text;
    return texts;
}

qsizetype TextQueue::pendingFrom(quint64 origin) const
{
    std::lock_guard lock(m_mutex);
    return std::count_if(m_texts.begin(), m_texts.end(), [origin](const Entry &entry) { return entry.origin == origin; });
}
