#include "labels/gravacao_lote.h"

#include "db/query.h"
#include "db/transaction.h"
#include "host/database_routines.h"
#include "labels/etiqueta.h"
#include "labels/vinculo_parametro.h"

void TGravacaoLote::AtualizarLoteAbate()
{
    // Taken out of the request first, so the list is gone whatever happens.
    const TListaLoteAbate lista = std::move(*etiqueta.listaLoteAbate);
    etiqueta.listaLoteAbate.reset();

    for (const TItemLoteAbate &item : lista) {
        const TLoteAbate &lote = item.loteAbate;
        const double novoId = ProximoSequencial(QStringLiteral("TALVO_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE"));
        db::Transaction transacao(m_dataBaseName);

        db::Query soma(m_dataBaseName);
        soma.addLine(QStringLiteral("UPDATE talvo_pcp.lote_entrada_lote_abate "));
        soma.addLine(QStringLiteral("   SET quantidade_peca = quantidade_peca + :QUANTIDADE_PECA "));
        soma.addLine(QStringLiteral(" WHERE id_lote_entrada = :ID_LOTE_ENTRADA "));
        soma.addLine(QStringLiteral("   AND id_lote_abate = :ID_LOTE_ABATE "));
        VincularDouble(soma.paramByName(QStringLiteral("QUANTIDADE_PECA")), lote.quantidadePeca);
        VincularDouble(soma.paramByName(QStringLiteral("ID_LOTE_ENTRADA")), etiqueta.idLoteEntradaGerado);
        VincularDouble(soma.paramByName(QStringLiteral("ID_LOTE_ABATE")), lote.idLoteAbate);
        soma.execSql();

        if (soma.rowsAffected() == 0) {
            db::Query inclui(m_dataBaseName);
            inclui.addLine(QStringLiteral("INSERT INTO talvo_pcp.lote_entrada_lote_abate "));
            inclui.addLine(QStringLiteral("  (quantidade_peca, id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate) "));
            inclui.addLine(QStringLiteral("VALUES "));
            inclui.addLine(QStringLiteral("  (:QUANTIDADE_PECA, :ID_LOTE_ENTRADA_LOTE_ABATE, :ID_LOTE_ENTRADA, :ID_LOTE_ABATE) "));
            VincularDouble(inclui.paramByName(QStringLiteral("QUANTIDADE_PECA")), lote.quantidadePeca);
            inclui.paramByName(QStringLiteral("ID_LOTE_ENTRADA_LOTE_ABATE")).setAsFloat(novoId);
            VincularDouble(inclui.paramByName(QStringLiteral("ID_LOTE_ENTRADA")), etiqueta.idLoteEntradaGerado);
            VincularDouble(inclui.paramByName(QStringLiteral("ID_LOTE_ABATE")), lote.idLoteAbate);
            inclui.execSql();
        }
        transacao.commit();
    }
}
