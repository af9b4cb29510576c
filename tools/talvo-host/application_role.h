#pragma once

#include <QString>

typedef struct pg_conn PGconn;

// Activates the application role on the host's connection with the role
// password of the deployment settings, as the real host does right after its
// login: a station login inherits no application rights. Returns an empty
// text or the server's message.
QString activateApplicationRole(PGconn *conn, const QString &password);
