#include "labels/gravacao_lote.h"

#include "db/query.h"
#include "db/transaction.h"
#include "labels/etiqueta.h"
#include "labels/vinculo_parametro.h"

namespace {

// The animal's records: first four characters of the badge, slaughter date
// and company.
void Filtrar(db::Query &q, const TEtiqueta &etiqueta)
{
    q.addLine(QStringLiteral(" WHERE SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4) "));
    q.addLine(QStringLiteral("   AND DATA_ABATE = :DATA_ABATE "));
    q.addLine(QStringLiteral("   AND CODIGO_EMPRESA = :CODIGO_EMPRESA "));
    q.paramByName(QStringLiteral("CRACHA")).setAsString(etiqueta.cracha);
    VincularData(q.paramByName(QStringLiteral("DATA_ABATE")), etiqueta.dataAbate);
    VincularDouble(q.paramByName(QStringLiteral("CODIGO_EMPRESA")), etiqueta.codigoEmpresa);
}

void MarcarImpresso(const QString &banco, const TEtiqueta &etiqueta)
{
    db::Query q(banco);
    q.addLine(QStringLiteral("UPDATE TALVO_PEC.REGISTRO_ABATE"));
    q.addLine(QStringLiteral("SET IMPRIMIU = 1"));
    Filtrar(q, etiqueta);
    q.execSql();
}

} // namespace

void TGravacaoLote::AtualizarRegistroAbate()
{
    if (!etiqueta.seta2ViaImpressa) {
        MarcarImpresso(m_dataBaseName, etiqueta);
        return;
    }
    // A second copy of an animal already printed is recorded as such; one
    // never printed is simply printed now.
    db::Transaction transacao(m_dataBaseName);
    db::Query q(m_dataBaseName);
    q.addLine(QStringLiteral("UPDATE TALVO_PEC.REGISTRO_ABATE"));
    q.addLine(QStringLiteral("SET SEGUNDA_VIA = 1,"));
    q.addLine(QStringLiteral("USUARIO_SEGUNDA_VIA = TRIM(SESSION_USER)"));
    Filtrar(q, etiqueta);
    q.addLine(QStringLiteral("   AND NVL(IMPRIMIU,0) = 1 "));
    q.execSql();
    if (q.rowsAffected() == 0)
        MarcarImpresso(m_dataBaseName, etiqueta);
    transacao.commit();
}
