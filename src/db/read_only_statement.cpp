#include "db/read_only_statement.h"

#include "db/database.h"

#include <libpq-fe.h>

namespace db {

void openReadOnly(Query &query)
{
    const auto connection = registry::get(query.databaseName()).connection();
    // No other thread's statement may fall inside the read-only stretch.
    std::lock_guard lock(connection->mutex());
    const bool nested = PQtransactionStatus(connection->handle()) != PQTRANS_IDLE;
    if (nested) {
        connection->executeCommand(QStringLiteral("savepoint talvo_somente_leitura"));
        connection->executeCommand(QStringLiteral("set local transaction_read_only = on"));
    } else {
        connection->executeCommand(QStringLiteral("begin read only"));
    }
    const auto end = [&] {
        if (!nested) {
            connection->executeCommand(QStringLiteral("rollback"));
            return;
        }
        // Rolling back to the savepoint also restores the transaction's own mode.
        connection->executeCommand(QStringLiteral("rollback to savepoint talvo_somente_leitura"));
        connection->executeCommand(QStringLiteral("release savepoint talvo_somente_leitura"));
    };
    try {
        query.open();
    } catch (...) {
        try {
            end();
        } catch (...) {
            // The connection is gone; the server has dropped the transaction with it.
        }
        throw;
    }
    end();
}

} // namespace db
