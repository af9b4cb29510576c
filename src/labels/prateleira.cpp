#include "labels/gravacao_lote.h"

#include "db/query.h"
#include "db/transaction.h"
#include "labels/etiqueta.h"

// Shelves are grouped by their number; a shelf's last position is the one
// with the highest id. The set is the product's shelves (kind "P") or the
// loose ones (kind "A"). When a last position of the set is taken, the set is
// full and the lot goes to the first free position; otherwise it goes to the
// position that follows the highest one in use.
void TGravacaoLote::AtualizarPrateleira()
{
    db::Transaction transacao(m_dataBaseName);
    if (etiqueta.tipoPrateleira == QLatin1String("P") || etiqueta.tipoPrateleira == QLatin1String("A")) {
        db::Query posicao(m_dataBaseName);
        posicao.addLine(QStringLiteral("WITH conjunto AS ( "));
        posicao.addLine(QStringLiteral("  SELECT p.numero_prateleira, p.corredor, i.id_item_prateleira, i.ordem, i.id_lote_entrada "));
        posicao.addLine(QStringLiteral("    FROM talvo_pcp.prateleira p "));
        posicao.addLine(QStringLiteral("    JOIN talvo_pcp.item_prateleira i ON i.id_prateleira = p.id_prateleira "));
        posicao.addLine(QStringLiteral("   WHERE (:tipo_prateleira = 'P' AND p.sequencial_produto = :sequencial_produto) "));
        posicao.addLine(QStringLiteral("      OR (:tipo_prateleira = 'A' AND p.sequencial_produto IS NULL)), "));
        posicao.addLine(QStringLiteral("ultimas AS ( "));
        posicao.addLine(QStringLiteral("  SELECT max(id_item_prateleira) id_item_prateleira "));
        posicao.addLine(QStringLiteral("    FROM conjunto "));
        posicao.addLine(QStringLiteral("   GROUP BY numero_prateleira), "));
        posicao.addLine(QStringLiteral("situacao AS ( "));
        posicao.addLine(QStringLiteral("  SELECT EXISTS (SELECT 1 "));
        posicao.addLine(QStringLiteral("                   FROM conjunto c JOIN ultimas u ON u.id_item_prateleira = c.id_item_prateleira "));
        posicao.addLine(QStringLiteral("                  WHERE c.id_lote_entrada IS NOT NULL) cheia, "));
        posicao.addLine(QStringLiteral("         (SELECT nvl(max(ordem), 0) + 1 FROM conjunto WHERE id_lote_entrada IS NOT NULL) proxima) "));
        posicao.addLine(QStringLiteral("SELECT c.id_item_prateleira "));
        posicao.addLine(QStringLiteral("  FROM conjunto c, situacao s "));
        posicao.addLine(QStringLiteral(" WHERE c.id_lote_entrada IS NULL "));
        posicao.addLine(QStringLiteral("   AND (s.cheia OR c.ordem = s.proxima) "));
        posicao.addLine(QStringLiteral(" ORDER BY c.corredor, c.numero_prateleira, c.ordem "));
        posicao.addLine(QStringLiteral(" LIMIT 1 "));
        posicao.paramByName(QStringLiteral("tipo_prateleira")).setAsString(etiqueta.tipoPrateleira);
        posicao.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(etiqueta.sequencialProduto);
        posicao.open();

        if (!posicao.isEmpty()) {
            db::Query guarda(m_dataBaseName);
            guarda.addLine(QStringLiteral("UPDATE talvo_pcp.item_prateleira "));
            guarda.addLine(QStringLiteral("   SET id_lote_entrada = (SELECT l.id_lote_entrada "));
            guarda.addLine(QStringLiteral("                            FROM talvo_pcp.lote_entrada l "));
            guarda.addLine(QStringLiteral("                           WHERE l.numero_caixa = :numero_caixa) "));
            guarda.addLine(QStringLiteral(" WHERE id_item_prateleira = :id_item_prateleira "));
            guarda.paramByName(QStringLiteral("numero_caixa")).setAsString(etiqueta.numeroCaixa);
            guarda.paramByName(QStringLiteral("id_item_prateleira"))
                .setAsFloat(posicao.fieldByName(QStringLiteral("id_item_prateleira")).asFloat());
            guarda.execSql();
        }
    }
    transacao.commit();
}
