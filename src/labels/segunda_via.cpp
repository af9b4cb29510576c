#include "labels/gravacao_lote.h"

#include "db/query.h"
#include "labels/etiqueta.h"
#include "labels/vinculo_parametro.h"

bool TGravacaoLote::ReservarSegundaVia()
{
    db::Query q(m_dataBaseName);
    q.addLine(QStringLiteral(" update /*PRG #8214*/ talvo_pcp.lote_entrada "));
    q.addLine(QStringLiteral("    set segunda_via = 1 "));
    q.addLine(QStringLiteral("  where id_lote_entrada = :id_lote_entrada "));
    q.addLine(QStringLiteral("    and nvl(segunda_via, 0) = 0 and nvl(cancelado, 0) = 0 "));
    VincularDouble(q.paramByName(QStringLiteral("id_lote_entrada")), etiqueta.idLoteEntrada);
    q.execSql();
    return q.rowsAffected() == 1;
}

void TGravacaoLote::RegistrarSegundaVia()
{
    db::Query q(m_dataBaseName);
    q.addLine(QStringLiteral(" INSERT INTO TALVO_PCP.SEGUNDA_VIA ( "));
    q.addLine(QStringLiteral("   ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, ESTACAO ) "));
    q.addLine(QStringLiteral(" VALUES ( "));
    q.addLine(QStringLiteral("   :ID_LOTE_ENTRADA, :ID_MOTIVO_SEGUNDA_VIA, :ESTACAO ) "));
    VincularDouble(q.paramByName(QStringLiteral("ID_LOTE_ENTRADA")), etiqueta.idLoteEntrada);
    VincularDouble(q.paramByName(QStringLiteral("ID_MOTIVO_SEGUNDA_VIA")), etiqueta.idMotivoSegundaVia);
    q.paramByName(QStringLiteral("ESTACAO")).setAsString(etiqueta.nomeTerminal);
    q.execSql();
}
