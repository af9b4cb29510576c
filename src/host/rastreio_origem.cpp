#include "host/rastreio_origem.h"

#include "db/query.h"

void CarregaRastreioOrigem(TRastreioOrigem &rastreio, double idRecepcaoItemRastreado)
{
    db::Query query;
    query.addLine(QStringLiteral("select rp.id_ordem_recebimento id_ordemRecebimento,"));
    query.addLine(QStringLiteral("       ri.id_recepcao_item_rastreado,"));
    query.addLine(QStringLiteral("       rp.data_recepcao,"));
    query.addLine(QStringLiteral("       p.codigo_produto,"));
    query.addLine(QStringLiteral("       substr(p.descricao, 1, 40) descricao,"));
    query.addLine(QStringLiteral("       ri.sif,"));
    query.addLine(QStringLiteral("       nvl(ri.tipo_documento, rp.tipo_certificado_sanitario) tipo_documento,"));
    query.addLine(QStringLiteral("       nvl(ri.numero_documento, rp.numero_certificado_sanitario) numero_documento,"));
    query.addLine(QStringLiteral("       ri.data_producao,"));
    query.addLine(QStringLiteral("       ri.data_validade,"));
    query.addLine(QStringLiteral("       ri.lote,"));
    query.addLine(QStringLiteral("       p.codigo_unidade_medida,"));
    query.addLine(QStringLiteral("       sum(case when le.id_item_recepcao_produto is not null then le.peso else 0 end) Recepcionado,"));
    query.addLine(QStringLiteral("       sum(case when le.id_item_recepcao_produto is null and le.id_tabela_pcp is not null"));
    query.addLine(QStringLiteral("                 and le.id_item_lote_devolucao is null then le.peso else 0 end) Produzido,"));
    query.addLine(QStringLiteral("       sum(case when le.id_item_recepcao_produto is not null then le.peso else 0 end) -"));
    query.addLine(QStringLiteral("       sum(case when le.id_item_recepcao_produto is null and le.id_tabela_pcp is not null"));
    query.addLine(QStringLiteral("                 and le.id_item_lote_devolucao is null then le.peso else 0 end) Saldo"));
    query.addLine(QStringLiteral("  from talvo_pcp.recepcao_item_rastreado ri"));
    query.addLine(QStringLiteral("  join talvo_ven.recepcao_produto rp on rp.id_recepcao_produto = ri.id_recepcao_produto"));
    query.addLine(QStringLiteral("  join talvo_ven.produto p on p.sequencial_produto = ri.sequencial_produto"));
    query.addLine(QStringLiteral("  left join talvo_pcp.lote_entrada le on le.id_rastreio_origem = ri.id_recepcao_item_rastreado"));
    query.addLine(QStringLiteral(" where ri.id_recepcao_item_rastreado = :id_recepcao_item_rastreado"));
    query.addLine(QStringLiteral("   and nvl(ri.ignorar_recepcao, 0) = 0"));
    query.addLine(QStringLiteral(" group by rp.id_ordem_recebimento, ri.id_recepcao_item_rastreado, rp.data_recepcao,"));
    query.addLine(QStringLiteral("          p.codigo_produto, substr(p.descricao, 1, 40), ri.sif,"));
    query.addLine(QStringLiteral("          nvl(ri.tipo_documento, rp.tipo_certificado_sanitario),"));
    query.addLine(QStringLiteral("          nvl(ri.numero_documento, rp.numero_certificado_sanitario),"));
    query.addLine(QStringLiteral("          ri.data_producao, ri.data_validade, ri.lote, p.codigo_unidade_medida"));
    query.paramByName(QStringLiteral("id_recepcao_item_rastreado")).setAsFloat(idRecepcaoItemRastreado);
    query.open();

    rastreio.idOrdemRecebimento = query.fieldByName(QStringLiteral("id_ordemRecebimento")).asFloat();
    rastreio.idRastreioOrigem = query.fieldByName(QStringLiteral("id_recepcao_item_rastreado")).asFloat();
    rastreio.dataRecebimento = query.fieldByName(QStringLiteral("data_recepcao")).asDateTime();
    rastreio.pesoRecepcionado = query.fieldByName(QStringLiteral("Recepcionado")).asFloat();
    rastreio.pesoProduzido = query.fieldByName(QStringLiteral("Produzido")).asFloat();
    rastreio.saldoProduzir = query.fieldByName(QStringLiteral("Saldo")).asFloat();
    rastreio.unidadeMedida = query.fieldByName(QStringLiteral("codigo_unidade_medida")).asString();
}
