#include "db/statement_times.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

namespace db {

namespace {

struct Counters {
    std::atomic<quint64> statements{0};
    std::atomic<qint64> lockWaitNs{0};
    std::atomic<qint64> answerNs{0};
};
Counters counters[2];

Counters &forThisThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return counters[app && QThread::currentThread() == app->thread() ? 0 : 1];
}

qint64 nanosecondsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

StatementTimes statementTimes(bool userInterfaceThread)
{
    const Counters &c = counters[userInterfaceThread ? 0 : 1];
    return {c.statements.load(), double(c.lockWaitNs.load()) / 1e6, double(c.answerNs.load()) / 1e6};
}

std::unique_lock<std::recursive_mutex> lockCounted(std::recursive_mutex &mutex)
{
    const auto before = std::chrono::steady_clock::now();
    std::unique_lock held(mutex);
    forThisThread().lockWaitNs += nanosecondsSince(before);
    return held;
}

AnswerTimer::~AnswerTimer()
{
    Counters &c = forThisThread();
    ++c.statements;
    c.answerNs += nanosecondsSince(m_sent);
}

} // namespace db
