#pragma once

#include "db/connection.h"

#include <QString>
#include <memory>
#include <mutex>

namespace db {

// Statements that must land together (the original's PL/SQL blocks). The
// connection's mutex is held from begin to commit or rollback, so no other
// thread's statement falls inside the transaction.
//
// A transaction is never opened inside another one on the same connection:
// the constructor throws DatabaseError instead, because an inner commit would
// end the outer transaction early. commit() throws when the server did not
// commit (it answers ROLLBACK for a transaction that had already failed).
class Transaction {
public:
    explicit Transaction(const QString &databaseName = QStringLiteral("Data_Base"));
    ~Transaction();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();

private:
    std::shared_ptr<Connection> m_connection;
    std::unique_lock<std::recursive_mutex> m_lock;
    bool m_open = true;
};

} // namespace db
