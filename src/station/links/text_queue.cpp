#include "station/links/text_queue.h"

#include <chrono>

void TextQueue::push(const QString &text)
{
    {
        std::lock_guard lock(m_mutex);
        m_texts.push_back(text);
    }
    m_pushed.notify_all();
}

QString TextQueue::take(const std::function<bool()> &stopRequested)
{
    std::unique_lock lock(m_mutex);
    while (m_texts.empty()) {
        if (stopRequested())
            return QString();
        m_pushed.wait_for(lock, std::chrono::milliseconds(50));
    }
    QString text = std::move(m_texts.front());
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
    return QStringList(m_texts.begin(), m_texts.end());
}
