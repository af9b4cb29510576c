#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// A failed statement or connection. what() carries the server's message as the
// operator sees it; sqlState() the five-character code when the server sent one;
// technicalText() the message with the server's DETAIL, HINT and CONTEXT lines.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString &message, const QString &sqlState = QString(),
                           const QString &technicalText = QString())
        : std::runtime_error(message.toStdString()), m_sqlState(sqlState),
          m_technicalText(technicalText.isEmpty() ? message : technicalText) {}

    QString message() const { return QString::fromUtf8(what()); }
    QString sqlState() const { return m_sqlState; }
    QString technicalText() const { return m_technicalText; }

private:
    QString m_sqlState;
    QString m_technicalText;
};

} // namespace db
