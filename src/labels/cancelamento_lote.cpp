#include "labels/gravacao_lote.h"

#include "db/query.h"
#include "db/transaction.h"
#include "labels/etiqueta.h"
#include "labels/vinculo_parametro.h"

// The parts land together: a failing part leaves the label's records as they
// were rather than half undone.
void TGravacaoLote::CancelarLoteEntrada(const QString &motivo)
{
    const bool prateleira = etiqueta.atualizaPrateleira;
    const bool loteEntrada = etiqueta.geraLoteEntrada;
    const bool reprocessamento = etiqueta.reprocessamento == 1;
    if (!prateleira && !loteEntrada && !reprocessamento)
        return;

    db::Transaction transacao(m_dataBaseName);
    if (prateleira) {
        db::Query q(m_dataBaseName);
        q.addLine(QStringLiteral(" UPDATE /*PRG #8214*/ talvo_pcp.item_prateleira "));
        q.addLine(QStringLiteral("    SET id_lote_entrada = null "));
        q.addLine(QStringLiteral("  WHERE id_lote_entrada = :id_lote_entrada "));
        VincularDouble(q.paramByName(QStringLiteral("id_lote_entrada")), etiqueta.idLoteEntradaGerado);
        q.execSql();
    }
    if (loteEntrada) {
        // The package variables tell the database's delete trigger why the
        // lot goes; a rollback also restores them.
        db::Query inicio(m_dataBaseName);
        inicio.addLine(QStringLiteral("SELECT pkg_lote_entrada.set_cancelando_impressao(1), "));
        inicio.addLine(QStringLiteral("       pkg_lote_entrada.set_motivo_nao_impressao(:motivo) "));
        inicio.paramByName(QStringLiteral("motivo")).setAsString(motivo);
        inicio.execSql();

        db::Query exclui(m_dataBaseName);
        exclui.addLine(QStringLiteral("DELETE FROM talvo_pcp.lote_entrada "));
        exclui.addLine(QStringLiteral(" WHERE id_lote_entrada = :id_lote_entrada "));
        VincularDouble(exclui.paramByName(QStringLiteral("id_lote_entrada")), etiqueta.idLoteEntradaGerado);
        exclui.execSql();

        db::Query fim(m_dataBaseName);
        fim.addLine(QStringLiteral("SELECT pkg_lote_entrada.set_cancelando_impressao(0) "));
        fim.execSql();
    }
    if (reprocessamento) {
        db::Query restaura(m_dataBaseName);
        restaura.addLine(QStringLiteral("UPDATE talvo_pcp.lote_entrada "));
        restaura.addLine(QStringLiteral("   SET REPROCESSAMENTO = 0, "));
        restaura.addLine(QStringLiteral("       CANCELADO = 0 "));
        restaura.addLine(QStringLiteral(" WHERE ID_LOTE_ENTRADA = :id_lote_entrada "));
        VincularDouble(restaura.paramByName(QStringLiteral("id_lote_entrada")), etiqueta.idLoteAnteriorRep);
        restaura.execSql();

        db::Query movimento(m_dataBaseName);
        movimento.addLine(QStringLiteral("DELETE FROM talvo_pcp.conta_corrente_lote "));
        movimento.addLine(QStringLiteral(" WHERE id_conta_corrente_lote = "));
        movimento.addLine(QStringLiteral("       (SELECT max(c.id_conta_corrente_lote) "));
        movimento.addLine(QStringLiteral("          FROM talvo_pcp.conta_corrente_lote c "));
        movimento.addLine(QStringLiteral("         WHERE c.id_lote_entrada = :id_lote_entrada "));
        movimento.addLine(QStringLiteral("           AND c.data_criacao BETWEEN trunc(sysdate()) AND trunc(sysdate())+0.99999) "));
        VincularDouble(movimento.paramByName(QStringLiteral("id_lote_entrada")), etiqueta.idLoteAnteriorRep);
        movimento.execSql();
    }
    transacao.commit();
}
