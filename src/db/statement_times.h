#pragma once

#include <QtGlobal>
#include <chrono>
#include <mutex>

namespace db {

// Where the process's statements spent their time on the client, for the
// benchmarks: waiting for a connection's mutex, and from sending a statement
// to holding its whole answer; the user-interface thread apart from the
// others (the reading thread, label generators).
struct StatementTimes {
    quint64 statements = 0;
    double lockWaitMs = 0;
    double answerMs = 0;
};
StatementTimes statementTimes(bool userInterfaceThread);

// A connection's mutex, taken with the wait counted.
std::unique_lock<std::recursive_mutex> lockCounted(std::recursive_mutex &mutex);

// Counts one statement's answer time, from construction to destruction.
class AnswerTimer {
public:
    AnswerTimer() : m_sent(std::chrono::steady_clock::now()) {}
    ~AnswerTimer();
    AnswerTimer(const AnswerTimer &) = delete;
    AnswerTimer &operator=(const AnswerTimer &) = delete;

private:
    std::chrono::steady_clock::time_point m_sent;
};

} // namespace db
