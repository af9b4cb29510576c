#include "db/transaction.h"

#include "db/database.h"
#include "db/database_error.h"
#include "db/statement_times.h"

#include <libpq-fe.h>

namespace db {

Transaction::Transaction(const QString &databaseName)
    : m_connection(registry::get(databaseName).connection()), m_lock(lockCounted(m_connection->mutex()))
{
    // A broken connection (status unknown) fails on BEGIN with its own reason.
    const PGTransactionStatusType status = PQtransactionStatus(m_connection->handle());
    if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR) {
        m_open = false;
        throw DatabaseError(QStringLiteral("Transação aberta dentro de outra na mesma conexão."),
                            QString(), QStringLiteral("BEGIN refused: the connection is already inside a transaction"));
    }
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
    const ResultHandle resultado = m_connection->execute(QStringLiteral("COMMIT"), {});
    const QString status = QString::fromLatin1(PQcmdStatus(resultado.get()));
    // Other threads may use the connection again.
    m_lock.unlock();
    if (status != QLatin1String("COMMIT"))
        throw DatabaseError(QStringLiteral("A transação não foi gravada: o servidor a desfez."), QString(),
                            QStringLiteral("COMMIT answered %1").arg(status));
}

void Transaction::rollback()
{
    m_open = false;
    m_connection->executeCommand(QStringLiteral("ROLLBACK"));
    m_lock.unlock();
}

} // namespace db
