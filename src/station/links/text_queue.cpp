#include "station/links/text_queue.h"

#include <chrono>

void TextQueue::push(const QString &text, quint64 origin)
{
    {
        std::lock_guard lock(m_mutex);
        m_texts.emplace_back(text, origin);
    }
    m_pushed.notify_all();
}

QString TextQueue::take(const std::function<bool()> &stopRequested, quint64 *origin)
{
    std::unique_lock lock(m_mutex);
    while (m_texts.empty()) {
        if (stopRequested())
            return QString();
        m_pushed.wait_for(lock, std::chrono::milliseconds(50));
    }
    QString text = std::move(m_texts.front().first);
    if (origin)
        *origin = m_texts.front().second;
    m_texts.pop_front();
    return text;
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
        texts << entry.first;
    return texts;
}
