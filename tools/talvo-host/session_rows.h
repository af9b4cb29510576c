#pragma once

#include <QString>

typedef struct pg_conn PGconn;

// Writes the session parameters the library picks up in DBSync; returns an
// empty text or the server's message.
QString writeSessionRows(PGconn *conn, int language, int company);
