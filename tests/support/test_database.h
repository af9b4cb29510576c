#pragma once

#include <QString>
#include <QStringList>

typedef struct pg_conn PGconn;

// The test binary's own database, cloned from the template that scripts/test
// builds from db/schema, and a few raw libpq helpers for fixtures.
namespace testsupport {

QString conninfo();
void createDatabase(const QString &binaryName);
void dropDatabase();

// A new connection to the test database; the caller finishes it.
PGconn *connect();
// Runs statements; fails the process's test with the server's message.
void exec(PGconn *conn, const QString &sql);
// First column of the first row, or a null string.
QString scalar(PGconn *conn, const QString &sql);

// Owns a connection for the length of a scope.
class Connection {
public:
    Connection() : m_conn(connect()) {}
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    PGconn *get() const { return m_conn; }
    void exec(const QString &sql) { testsupport::exec(m_conn, sql); }
    QString scalar(const QString &sql) { return testsupport::scalar(m_conn, sql); }

private:
    PGconn *m_conn;
};

} // namespace testsupport
