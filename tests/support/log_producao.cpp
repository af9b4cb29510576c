#include "support/log_producao.h"

#include "support/test_database.h"

#include <QTest>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace testsupport {

LogProducao::LogProducao()
{
    Connection db;
    m_inicio = db.scalar(QStringLiteral("select coalesce(max(id_producao_automatica), 0) from talvo_pcp.producao_automatica"));
}

QList<LinhaProducao> LogProducao::linhas() const
{
    QList<LinhaProducao> linhas;
    PGconn *conn = PQconnectdb(conninfo().toUtf8().constData());
    if (PQstatus(conn) == CONNECTION_OK) {
        const QString sql = QStringLiteral(
            "select mensagem_erro, coalesce(string_plc, '<null>'), coalesce(id_pre_etiqueta::text, '<null>'), "
            "coalesce(id_lote_entrada::text, '<null>'), coalesce(id_linha_producao::text, '<null>') "
            "from talvo_pcp.producao_automatica where id_producao_automatica > %1 order by id_producao_automatica")
                                .arg(m_inicio);
        PGresult *r = PQexec(conn, sql.toUtf8().constData());
        for (int i = 0; i < PQntuples(r); ++i)
            linhas.append({QString::fromUtf8(PQgetvalue(r, i, 0)), QString::fromUtf8(PQgetvalue(r, i, 1)),
                           QString::fromUtf8(PQgetvalue(r, i, 2)), QString::fromUtf8(PQgetvalue(r, i, 3)),
                           QString::fromUtf8(PQgetvalue(r, i, 4))});
        PQclear(r);
    }
    PQfinish(conn);
    return linhas;
}

QList<LinhaProducao> LogProducao::aguardar(int n, int milissegundos) const
{
    QList<LinhaProducao> atuais;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (atuais = linhas()).size() >= n; }, milissegundos)) << "log rows: " << n;
    return atuais;
}

QByteArray textoCaixa(const char *produto, const char *preEtiqueta, const char *pecas, const char *gramas)
{
    return QByteArray(produto).rightJustified(9, '0') + QByteArray(preEtiqueta).rightJustified(10, '0') + "R10" + pecas +
           "%" + gramas + "g";
}

} // namespace testsupport
