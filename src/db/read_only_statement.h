#pragma once

#include "db/query.h"

namespace db {

// Opens a statement that some other party wrote (a label layout's) so that it
// can only read: in a read-only transaction of its own, or, inside a
// transaction already open, in a read-only savepoint that is rolled back. A
// statement that tries to write fails with the server's reason and leaves
// nothing behind.
void openReadOnly(Query &query);

} // namespace db
