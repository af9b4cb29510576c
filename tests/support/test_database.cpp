#include "support/test_database.h"

#include <QCoreApplication>
#include <libpq-fe.h>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

namespace {

QString databaseName;

QString runOn(PGconn *conn, const QString &sql, bool wantValue)
{
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString message = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
        throw std::runtime_error(("fixture statement failed: " + message + "\n" + sql).toStdString());
    }
    QString value;
    if (wantValue && PQntuples(result) > 0 && !PQgetisnull(result, 0, 0))
        value = QString::fromUtf8(PQgetvalue(result, 0, 0));
    PQclear(result);
    return value;
}

PGconn *connectTo(const QString &info)
{
    PGconn *conn = PQconnectdb(info.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(conn));
        PQfinish(conn);
        throw std::runtime_error(("cannot connect to the test cluster: " + message).toStdString());
    }
    return conn;
}

QString templateName()
{
    const QByteArray name = qgetenv("TALVO_TEST_TEMPLATE");
    return name.isEmpty() ? QStringLiteral("talvo_template") : QString::fromUtf8(name);
}

} // namespace

QString conninfo()
{
    return QStringLiteral("dbname=%1").arg(databaseName);
}

void createDatabase(const QString &binaryName)
{
    databaseName = QStringLiteral("t_%1_%2").arg(binaryName).arg(getpid());
    PGconn *admin = connectTo(QStringLiteral("dbname=postgres"));
    runOn(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(databaseName), false);
    runOn(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(databaseName, templateName()), false);
    PQfinish(admin);
}

void dropDatabase()
{
    if (databaseName.isEmpty())
        return;
    PGconn *admin = connectTo(QStringLiteral("dbname=postgres"));
    runOn(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(databaseName), false);
    PQfinish(admin);
}

PGconn *connect()
{
    return connectTo(conninfo());
}

void exec(PGconn *conn, const QString &sql)
{
    runOn(conn, sql, false);
}

QString scalar(PGconn *conn, const QString &sql)
{
    return runOn(conn, sql, true);
}

Connection::~Connection()
{
    PQfinish(m_conn);
}

} // namespace testsupport
