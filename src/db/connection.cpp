#include "db/connection.h"

#include "db/database_error.h"
#include "db/param.h"
#include "db/statement_times.h"

#include <libpq-fe.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <poll.h>
#include <sys/socket.h>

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

// The server's code; libpq sends none for a link it lost itself (a closed
// socket, a reset, no answer), which is given the standard code of a
// connection failure so callers tell an outage from a refusal by code alone.
QString sqlState(const PGresult *result, PGconn *conn)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state && *state)
        return QString::fromLatin1(state);
    return PQstatus(conn) != CONNECTION_OK ? QStringLiteral("08006") : QString();
}

// A server that disappears from the network without closing anything (a
// power cut, a dropped link) is noticed within about a minute, idle or
// not, unless the connection string names its own values.
const char *const KeepaliveKeywords[] = {"keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                                         "tcp_user_timeout", "dbname", nullptr};
const char *const KeepaliveDefaults[] = {"1", "30", "10", "3", "60000"};

// Parameter types and text values in the layout libpq takes them.
struct WireParams {
    explicit WireParams(const QVector<const Param *> &params)
        : types(params.size()), values(params.size()), pointers(params.size())
    {
        for (qsizetype i = 0; i < params.size(); ++i) {
            types[i] = params[i]->typeOid();
            if (!params[i]->isNull()) {
                values[i] = params[i]->wireValue();
                pointers[i] = values[i].constData();
            }
        }
    }
    int count() const { return int(types.size()); }

    QVector<unsigned int> types;
    QVector<QByteArray> values;
    QVector<const char *> pointers;
};

// How long a statement or a reconnection may go without an answer; 0 waits
// for ever.
std::atomic<int> statementBoundMs{0};

QString noAnswerMessage(int boundMs)
{
    return QStringLiteral("O banco de dados não respondeu em %1 s; conexão abandonada.").arg(boundMs / 1000.0);
}

// Waits until the socket is ready for `events` or the deadline passes;
// false when it passed.
bool waitForSocket(PGconn *conn, short events, std::chrono::steady_clock::time_point deadline, int boundMs)
{
    for (;;) {
        int timeout = -1;
        if (boundMs > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            timeout = int(left.count());
        }
        pollfd ready{PQsocket(conn), events, 0};
        const int n = ::poll(&ready, 1, timeout);
        if (n >= 0 || errno != EINTR)
            return true;
    }
}

// Names are unique in the process, so a host handle adopted again never
// meets a name it already holds.
std::atomic<quint64> nextStatementNumber{1};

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
    connection->rememberSession();
    adopted[hostHandle] = connection;
    return connection;
}

std::shared_ptr<Connection> Connection::open(const QString &conninfo)
{
    const QByteArray info = conninfo.toUtf8();
    // The connection string comes last and is expanded, so its own settings
    // override the defaults before it.
    const char *values[] = {KeepaliveDefaults[0], KeepaliveDefaults[1], KeepaliveDefaults[2], KeepaliveDefaults[3],
                            KeepaliveDefaults[4], info.constData(), nullptr};
    PGconn *conn = PQconnectdbParams(KeepaliveKeywords, values, 1);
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
    const WireParams wire(params);
    const QByteArray statement = text.toUtf8();

    const auto held = lockCounted(m_mutex);
    ++m_statementCount;
    return checked(awaitResult(PQsendQueryParams(m_handle, statement.constData(), wire.count(), wire.types.constData(),
                                                 wire.pointers.constData(), nullptr, nullptr, 0)));
}

ResultHandle Connection::executePrepared(const QString &text, const QVector<const Param *> &params)
{
    const WireParams wire(params);
    const QByteArray statement = text.toUtf8();

    const auto held = lockCounted(m_mutex);
    const QByteArray name = preparedStatement(statement, wire.types);
    ++m_statementCount;
    return checked(awaitResult(PQsendQueryPrepared(m_handle, name.constData(), wire.count(), wire.pointers.constData(),
                                                   nullptr, nullptr, 0)));
}

QByteArray Connection::preparedStatement(const QByteArray &text, const QVector<unsigned int> &types)
{
    QByteArray key = text;
    for (unsigned int type : types)
        key += '\0' + QByteArray::number(type);
    const auto found = m_prepared.constFind(key);
    if (found != m_prepared.constEnd())
        return found.value();

    const QByteArray name = "talvo_" + QByteArray::number(nextStatementNumber++);
    checked(awaitResult(PQsendPrepare(m_handle, name.constData(), text.constData(), int(types.size()), types.constData())));
    m_prepared.insert(key, name);
    return name;
}

void Connection::forgetPreparedStatements()
{
    std::lock_guard lock(m_mutex);
    m_prepared.clear();
}

int Connection::preparedStatementCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_prepared.size());
}

ResultHandle Connection::checked(PGresult *raw)
{
    ResultHandle result(raw, [](PGresult *r) { PQclear(r); });
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString message = serverMessage(raw, m_handle);
        throw DatabaseError(message, sqlState(raw, m_handle), technicalText(message, raw));
    }
    return result;
}

void Connection::executeCommand(const QString &text)
{
    execute(text, {});
}

void Connection::setStatementBound(std::chrono::milliseconds bound)
{
    statementBoundMs = int(bound.count());
}

PGresult *Connection::awaitResult(int sent)
{
    if (!sent)
        return nullptr;
    const AnswerTimer timed;
    const int boundMs = statementBoundMs.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (PQisBusy(m_handle)) {
        if (!waitForSocket(m_handle, POLLIN, deadline, boundMs)) {
            // A server that holds the statement and says nothing (stopped,
            // its storage stalled, the network dropping packets) is given
            // up on, so the caller takes it as an outage and a new
            // connection is made. The server, once awake, finds its client
            // gone and rolls back what was not committed; a commit already
            // sent may still land, which the box's identity tells later.
            ::shutdown(PQsocket(m_handle), SHUT_RDWR);
            PQconsumeInput(m_handle);
            while (PGresult *rest = PQgetResult(m_handle))
                PQclear(rest);
            throw DatabaseError(noAnswerMessage(boundMs), QStringLiteral("08006"));
        }
        if (!PQconsumeInput(m_handle))
            break;
    }
    // As PQexec does: the last result, or the first error.
    PGresult *result = nullptr;
    while (PGresult *next = PQgetResult(m_handle)) {
        if (result && PQresultStatus(result) == PGRES_FATAL_ERROR) {
            PQclear(next);
            continue;
        }
        if (result)
            PQclear(result);
        result = next;
    }
    return result;
}

bool Connection::isBroken()
{
    std::lock_guard lock(m_mutex);
    return PQstatus(m_handle) != CONNECTION_OK;
}

void Connection::reset()
{
    std::lock_guard lock(m_mutex);
    // Bounded as a statement is: a server that accepts the connection and
    // never answers must not hold the connection's lock for ever.
    const int boundMs = statementBoundMs.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    PostgresPollingStatusType polling = PQresetStart(m_handle) ? PGRES_POLLING_WRITING : PGRES_POLLING_FAILED;
    while (polling == PGRES_POLLING_READING || polling == PGRES_POLLING_WRITING) {
        if (!waitForSocket(m_handle, polling == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline, boundMs))
            throw DatabaseError(noAnswerMessage(boundMs), QStringLiteral("08001"));
        polling = PQresetPoll(m_handle);
    }
    if (PQstatus(m_handle) != CONNECTION_OK)
        throw DatabaseError(QString::fromUtf8(PQerrorMessage(m_handle)).trimmed());
    // Statements prepared on the old session went with it.
    forgetPreparedStatements();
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
