#include "db/connection.h"

#include "db/database_error.h"
#include "db/param.h"

#include <libpq-fe.h>

#include <map>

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

// The message followed by what the server adds to it, one "DETAIL: ", "HINT: "
// and "CONTEXT: " line each, as psql shows them.
QString technicalText(const QString &message, const PGresult *result)
{
    QString text = message;
    const struct {
        int field;
        const char *label;
    } extras[] = {{PG_DIAG_MESSAGE_DETAIL, "DETAIL: "}, {PG_DIAG_MESSAGE_HINT, "HINT: "}, {PG_DIAG_CONTEXT, "CONTEXT: "}};
    for (const auto &extra : extras) {
        const char *value = result ? PQresultErrorField(result, extra.field) : nullptr;
        if (value && *value)
            text += QLatin1Char('\n') + QLatin1String(extra.label) + QString::fromUtf8(value);
    }
    return text;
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
    // A host handle is wrapped once while anyone still uses it: a second
    // DBSync while a station runs must hand out the same connection (and its
    // lock), never a second object over the same PGconn.
    static std::mutex adoptedMutex;
    static std::map<PGconn *, std::weak_ptr<Connection>> adopted;
    std::lock_guard lock(adoptedMutex);
    std::erase_if(adopted, [](const auto &entry) { return entry.second.expired(); });
    if (auto existing = adopted[hostHandle].lock())
        return existing;
    std::shared_ptr<Connection> connection(new Connection(hostHandle, false));
    adopted[hostHandle] = connection;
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
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString message = serverMessage(raw, m_handle);
        throw DatabaseError(message, sqlState(raw), technicalText(message, raw));
    }
    return result;
}

void Connection::executeCommand(const QString &text)
{
    execute(text, {});
}

} // namespace db
