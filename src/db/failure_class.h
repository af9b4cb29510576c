#pragma once

#include <QString>
#include <exception>

namespace db {

// How a failed statement is taken, told by its SQLSTATE.
enum class FailureClass {
    // The server went away, is busy, or cannot write yet: nothing is wrong
    // with what was sent, and the same statement may succeed later. Classes
    // 08 (connection), 40 (rollback: deadlock, serialization), 53
    // (resources: disk or memory full), 57 (operator intervention: shutdown,
    // termination, cancel), 55P03 (lock not available) and 25006 (read-only
    // transaction, a standby not yet promoted).
    Passing,
    // The row itself was refused: classes 22 (data) and 23 (integrity), and
    // P0001, a trigger's own refusal.
    Refused,
    // Anything else (the program's or the installation's fault).
    Other,
};

FailureClass failureClass(const QString &sqlState);
// The class of a caught exception: a DatabaseError by its code, anything
// else Other.
FailureClass failureClass(const std::exception &e);

} // namespace db
