#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// A failed statement or connection. what() carries the server's message as the
// operator sees it; sqlState() the five-character code when the server sent one.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString &message, const QString &sqlState = QString())
        : std::runtime_error(message.toStdString()), m_sqlState(sqlState) {}

    QString message() const { return QString::fromUtf8(what()); }
    QString sqlState() const { return m_sqlState; }

private:
    QString m_sqlState;
};

} // namespace db
