#pragma once

typedef struct pg_conn PGconn;

namespace testsupport {

// Loads the demo plant (db/demo) into the test database once per binary and
// links its lines to the test's own database user as well.
void carregarPlantaDemo();

} // namespace testsupport
