#include "db/transaction.h"

#include "db/database.h"

namespace db {

Transaction::Transaction(const QString &databaseName)
    : m_connection(registry::get(databaseName).connection()), m_lock(m_connection->mutex())
{
    m_connection->executeCommand(QStringLiteral("BEGIN"));
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        rollback();
    } catch (...) {
        // The connection is gone; the server has already dropped the transaction.
    }
}

void Transaction::commit()
{
    m_open = false;
    m_connection->executeCommand(QStringLiteral("COMMIT"));
    // Other threads may use the connection again.
    m_lock.unlock();
}

void Transaction::rollback()
{
    m_open = false;
    m_connection->executeCommand(QStringLiteral("ROLLBACK"));
    m_lock.unlock();
}

} // namespace db
