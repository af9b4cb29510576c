#include "session_rows.h"

#include <QByteArray>
#include <libpq-fe.h>

QString writeSessionRows(PGconn *conn, int language, int company)
{
    const char *sql = "insert into talvo.talvo_session (name, c_value, n_value) values ($1, $2, $3)";
    const struct {
        const char *name;
        QByteArray value;
        const char *order;
    } rows[] = {{"*BDE*LANGUAGE", QByteArray::number(language), "1"},
                {"*BDE*DEFAULT COMPANY", QByteArray::number(company), "2"}};
    for (const auto &row : rows) {
        const char *values[] = {row.name, row.value.constData(), row.order};
        PGresult *result = PQexecParams(conn, sql, 3, nullptr, values, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        const QString message = ok ? QString() : QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
        if (!ok)
            return message;
    }
    return QString();
}

QString makeCompanyCurrent(PGconn *conn, int company)
{
    const QByteArray value = QByteArray::number(company);
    const char *values[] = {value.constData()};
    PGresult *result = PQexecParams(conn, "select pkg_talvo.set_empresa($1)", 1, nullptr, values, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
    const QString message = ok ? QString() : QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    return message;
}
