#include "db/database.h"

#include "db/database_error.h"

#include <QVector>

namespace db {

Database::Database(QString name) : m_name(std::move(name))
{
    registry::add(this);
}

Database::~Database()
{
    registry::remove(this);
}

QStringList Database::params() const
{
    std::lock_guard lock(m_mutex);
    return m_params;
}

void Database::setParams(const QStringList &params)
{
    std::lock_guard lock(m_mutex);
    if (m_connection)
        throw DatabaseError(QStringLiteral("Não é possível alterar os parâmetros de um banco de dados conectado."));
    m_params = params;
}

QString Database::paramValue(const QString &name) const
{
    std::lock_guard lock(m_mutex);
    for (const QString &line : m_params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

void Database::bindHandle(PGconn *hostHandle)
{
    auto adopted = Connection::adopt(hostHandle);
    std::lock_guard lock(m_mutex);
    m_connection = std::move(adopted);
    m_bound = true;
}

void Database::unbind()
{
    close();
}

bool Database::isBound() const
{
    std::lock_guard lock(m_mutex);
    return m_bound;
}

bool Database::isConnected() const
{
    std::lock_guard lock(m_mutex);
    return m_connection != nullptr;
}

void Database::setOwnLoginConninfo(const QString &conninfo)
{
    std::lock_guard lock(m_mutex);
    m_conninfo = conninfo;
}

void Database::setAfterConnect(std::function<void(Database &)> handler)
{
    std::lock_guard lock(m_mutex);
    m_afterConnect = std::move(handler);
}

std::shared_ptr<Connection> Database::connection()
{
    std::lock_guard lock(m_mutex);
    if (m_connection)
        return m_connection;
    m_connection = Connection::open(m_conninfo);
    if (m_afterConnect)
        m_afterConnect(*this);
    return m_connection;
}

void Database::reconnect()
{
    std::shared_ptr<Connection> current;
    std::function<void(Database &)> afterConnect;
    {
        std::lock_guard lock(m_mutex);
        current = m_connection;
        afterConnect = m_afterConnect;
    }
    if (!current) {
        connection();
        return;
    }
    // No other thread's statement may run between the reset and the
    // restored session.
    std::lock_guard statements(current->mutex());
    current->reset();
    if (current->ownsHandle() && afterConnect)
        afterConnect(*this);
}

void Database::close()
{
    std::lock_guard lock(m_mutex);
    m_connection.reset();
    m_bound = false;
}

namespace registry {

namespace {

std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

QVector<Database *> &databases()
{
    static QVector<Database *> list;
    return list;
}

} // namespace

void add(Database *database)
{
    std::lock_guard lock(registryMutex());
    databases().append(database);
}

void remove(Database *database)
{
    std::lock_guard lock(registryMutex());
    databases().removeAll(database);
}

Database *find(const QString &name)
{
    std::lock_guard lock(registryMutex());
    for (Database *database : databases()) {
        if (database->name().compare(name, Qt::CaseInsensitive) == 0)
            return database;
    }
    return nullptr;
}

Database &get(const QString &name)
{
    Database *database = find(name);
    if (!database)
        throw DatabaseError(QStringLiteral("Banco de dados \"%1\" não encontrado.").arg(name));
    return *database;
}

} // namespace registry

} // namespace db
