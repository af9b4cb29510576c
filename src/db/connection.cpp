#include "db/connection.h"

#include "db/database_error.h"
#include "db/param.h"

#include <libpq-fe.h>

namespace db {

namespace {

QString serverMessage(const PGresult *result, PGconn *conn)
{
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary && *primary)
        return QString::fromUtf8(primary);
    const char *text = result ? PQresultErrorMessage(result) : nullptr;
    if (!text || !*text)
        text = PQerrorMessage(conn);
    return QString::fromUtf8(text).trimmed();
}

QString sqlState(const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? QString::fromLatin1(state) : QString();
}

} // namespace

std::shared_ptr<Connection> Connection::adopt(PGconn *hostHandle)
{
    if (!hostHandle)
        throw DatabaseError(QStringLiteral("Conexão do banco de dados inválida."));
    std::shared_ptr<Connection> connection(new Connection(hostHandle, false));
    connection->rememberSession();
    return connection;
}

std::shared_ptr<Connection> Connection::open(const QString &conninfo)
{
    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        throw DatabaseError(message);
    }
    PQsetClientEncoding(conn, "UTF8");
    return std::shared_ptr<Connection>(new Connection(conn, true));
}

Connection::~Connection()
{
    if (m_owned)
        PQfinish(m_handle);
}

ResultHandle Connection::execute(const QString &text, const QVector<const Param *> &params)
{
    const int count = int(params.size());
    QVector<unsigned int> types(count);
    QVector<QByteArray> values(count);
    QVector<const char *> pointers(count);
    for (int i = 0; i < count; ++i) {
        types[i] = params[i]->typeOid();
        if (!params[i]->isNull()) {
            values[i] = params[i]->wireValue();
            pointers[i] = values[i].constData();
        }
    }
    const QByteArray statement = text.toUtf8();

    std::lock_guard lock(m_mutex);
    PGresult *raw = PQexecParams(m_handle, statement.constData(), count, types.constData(),
                                 pointers.constData(), nullptr, nullptr, 0);
    ResultHandle result(raw, [](PGresult *r) { PQclear(r); });
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw DatabaseError(serverMessage(raw, m_handle), sqlState(raw));
    return result;
}

void Connection::executeCommand(const QString &text)
{
    execute(text, {});
}

bool Connection::isBroken()
{
    std::lock_guard lock(m_mutex);
    return PQstatus(m_handle) == CONNECTION_BAD;
}

void Connection::reset()
{
    std::lock_guard lock(m_mutex);
    PQreset(m_handle);
    if (PQstatus(m_handle) != CONNECTION_OK)
        throw DatabaseError(QString::fromUtf8(PQerrorMessage(m_handle)).trimmed());
    // Statements prepared on the old session went with it; a cache of
    // prepared statements is emptied here.
    if (m_owned)
        PQsetClientEncoding(m_handle, "UTF8");
    else
        restoreSession();
}

void Connection::rememberSession()
{
    std::lock_guard lock(m_mutex);
    const ResultHandle role =
        execute(QStringLiteral("select current_user, session_user"), {});
    const QString current = QString::fromUtf8(PQgetvalue(role.get(), 0, 0));
    m_role = current == QString::fromUtf8(PQgetvalue(role.get(), 0, 1)) ? QString() : current;
    const ResultHandle settings =
        execute(QStringLiteral("select name, setting from pg_settings where source = 'session'"), {});
    m_sessionSettings.clear();
    for (int row = 0; row < PQntuples(settings.get()); ++row)
        m_sessionSettings.append({QString::fromUtf8(PQgetvalue(settings.get(), row, 0)),
                                  QString::fromUtf8(PQgetvalue(settings.get(), row, 1))});
}

void Connection::restoreSession()
{
    for (const auto &[name, value] : std::as_const(m_sessionSettings)) {
        Param nameParam(QStringLiteral("name"));
        nameParam.setAsString(name);
        Param valueParam(QStringLiteral("value"));
        valueParam.setAsString(value);
        execute(QStringLiteral("select set_config($1, $2, false)"), {&nameParam, &valueParam});
    }
    if (m_role.isEmpty())
        return;
    const QByteArray role = m_role.toUtf8();
    char *quoted = PQescapeIdentifier(m_handle, role.constData(), size_t(role.size()));
    if (!quoted)
        throw DatabaseError(QString::fromUtf8(PQerrorMessage(m_handle)).trimmed());
    const QString statement = QStringLiteral("set role ") + QString::fromUtf8(quoted);
    PQfreemem(quoted);
    executeCommand(statement);
}

} // namespace db
