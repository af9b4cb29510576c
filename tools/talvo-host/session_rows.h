#pragma once

#include <QString>

typedef struct pg_conn PGconn;

// Writes the session parameters the library picks up in DBSync; returns an
// empty text or the server's message.
QString writeSessionRows(PGconn *conn, int language, int company);

// Makes the company current in the host's own session, as the real host does
// at login: the library reads the current company back from the session.
// Returns an empty text or the server's message.
QString makeCompanyCurrent(PGconn *conn, int company);
