#include "application_role.h"

#include <QByteArray>
#include <libpq-fe.h>

QString activateApplicationRole(PGconn *conn, const QString &password)
{
    const QByteArray value = password.toUtf8();
    const char *values[] = {value.constData()};
    PGresult *result =
        PQexecParams(conn, "select talvo.ativar_papel_aplicacao($1)", 1, nullptr, values, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
    const char *primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    const QString message = ok ? QString() : QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
    PQclear(result);
    return message;
}
