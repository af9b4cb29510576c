#include "labels/gravacao_lote.h"

#include "db/query.h"
#include "labels/etiqueta.h"
#include "labels/vinculo_parametro.h"

void TGravacaoLote::MarcarSegundaVia(bool marcada)
{
    db::Query q(m_dataBaseName);
    q.addLine(QStringLiteral(" update /*PRG #8214*/ talvo_pcp.lote_entrada "));
    q.addLine(marcada ? QStringLiteral("    set segunda_via = 1 ") : QStringLiteral("    set segunda_via = 0 "));
    q.addLine(QStringLiteral("  where numero_caixa = :numero_caixa "));
    q.paramByName(QStringLiteral("numero_caixa")).setAsString(etiqueta.numeroCaixa);
    q.execSql();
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
