#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace db {

class Param;

using ResultHandle = std::shared_ptr<PGresult>;

// One libpq connection: either adopted from the host (never closed here) or
// opened by our own login. Every statement runs under the connection's mutex,
// because the user-interface thread, the reading thread and label generators
// share it. The mutex is recursive so a transaction can hold it across the
// statements it runs.
class Connection {
public:
    static std::shared_ptr<Connection> adopt(PGconn *hostHandle);
    static std::shared_ptr<Connection> open(const QString &conninfo);
    ~Connection();

    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    PGconn *handle() const { return m_handle; }
    bool ownsHandle() const { return m_owned; }
    std::recursive_mutex &mutex() { return m_mutex; }

    // Runs one statement with its "$n" parameters; throws DatabaseError with the
    // server's message on failure.
    ResultHandle execute(const QString &text, const QVector<const Param *> &params);
    // The same through a named prepared statement of this connection, found by
    // the statement's text and parameter types: parsed and planned by the
    // server on first use, afterwards only bound and executed.
    ResultHandle executePrepared(const QString &text, const QVector<const Param *> &params);
    // A statement without parameters (transaction control, session settings).
    void executeCommand(const QString &text);

    // True once libpq has seen the link to the server break (or while a
    // reconnection has not finished).
    bool isBroken();
    // How long a statement, and a reconnection, may wait for the server's
    // answer on any connection of the process; zero waits for ever. A
    // statement past it fails as a broken connection (SQLSTATE 08006) and
    // the connection is given up, to be reset.
    static void setStatementBound(std::chrono::milliseconds bound);
    // Reconnects a broken connection on the same handle (the host's handle
    // stays valid for the host) and, for an adopted handle, restores the
    // role and session settings it had when it was handed over. Throws
    // DatabaseError while the server cannot be reached.
    void reset();

    // Forgets every statement prepared on this connection, so each is
    // prepared again on its next use. Call it whenever the server session
    // behind the handle has been replaced (PQreset, a new login on the same
    // object): the new session does not know the old statements.
    void forgetPreparedStatements();
    int preparedStatementCount() const;

    // Statements sent through this connection since it was made, prepared or
    // not (the benchmarks count them per box).
    quint64 statementCount() const { return m_statementCount.load(); }

private:
    Connection(PGconn *handle, bool owned) : m_handle(handle), m_owned(owned) {}

    // The role and the session-level settings of the handle, as the host left them.
    void rememberSession();
    void restoreSession();
    // Server name of the prepared statement for text and types; prepares it
    // when this connection has not yet. Runs under the mutex.
    QByteArray preparedStatement(const QByteArray &text, const QVector<unsigned int> &types);
    // The result of a statement just sent (sent: what PQsend* returned),
    // waiting at most the statement bound. Runs under the mutex.
    PGresult *awaitResult(int sent);
    // Owns the result; throws DatabaseError with the server's message unless it succeeded.
    ResultHandle checked(PGresult *raw);

    PGconn *m_handle;
    bool m_owned;
    mutable std::recursive_mutex m_mutex;
    QHash<QByteArray, QByteArray> m_prepared;
    std::atomic<quint64> m_statementCount{0};
    QString m_role;
    QList<QPair<QString, QString>> m_sessionSettings;
};

} // namespace db
