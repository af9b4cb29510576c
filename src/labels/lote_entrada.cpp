#include "labels/gravacao_lote.h"

#include "db/query.h"
#include "db/transaction.h"
#include "host/database_routines.h"
#include "labels/etiqueta.h"
#include "labels/formato_numero.h"
#include "labels/vinculo_parametro.h"

void TGravacaoLote::GerarLoteEntrada()
{
    const double id = ProximoSequencial(QStringLiteral("talvo_pcp.sq_lote_entrada"));
    etiqueta.idLoteEntradaGerado = id;

    db::Query q(m_dataBaseName);
    q.addLine(QStringLiteral(" INSERT INTO /*PRG #8214*/ talvo_pcp.lote_entrada "));
    q.addLine(QStringLiteral(" (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, "));
    q.addLine(QStringLiteral("  tipo_movimento, especie_movimento, id_parametro_lote, data_validade, quantidade, "));
    q.addLine(QStringLiteral("  tipo_embalagem, tara_total, reimpressao, producao, reprocessamento, "));
    q.addLine(QStringLiteral("  tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma, id_item_tabela_pcp, "));
    q.addLine(QStringLiteral("  data_impressa, data_abate, id_lote_anterior, data_congelamento, sexo, "));
    q.addLine(QStringLiteral("  codigo_sif, id_local_producao, id_linha_producao, id_ordem_venda, id_pallet, "));
    q.addLine(QStringLiteral("  nome_terminal, peso_padrao_real, ID_PROCESSO, AGRUPARPROCESSO, UTILIZA_PROCESSO_PRODUCAO, "));
    q.addLine(QStringLiteral("  QTDE_VARA, ID_RECIPIENTE_INDUSTRIAL, TARA_TOTAL_VARA, PESO_RECIPIENTE, "));
    q.addLine(QStringLiteral("  ID_RECEPCAO_ORIGEM, ID_RASTREIO_ORIGEM) "));
    q.addLine(QStringLiteral(" VALUES "));
    q.addLine(QStringLiteral(" (:id_lote_entrada, :numero_caixa, trunc(:data_producao), :sequencial_produto, :peso, "));
    q.addLine(QStringLiteral("  :tipo_movimento, :especie_movimento, :id_parametro_lote, trunc(:data_validade), :quantidade, "));
    q.addLine(QStringLiteral("  :tipo_embalagem, :tara_total, :reimpressao, :producao, :reprocessamento, "));
    q.addLine(QStringLiteral("  :tara_embalagem, :tara_caixa, :id_tabela_pcp, :id_idioma, :id_item_tabela_pcp, "));
    q.addLine(QStringLiteral("  trunc(:data_impressa ), :data_abate, :id_lote_anterior, :data_congelamento, :sexo, "));
    q.addLine(QStringLiteral("  :codigo_sif, :id_local_producao, :id_linha_producao, :id_ordem_venda, :id_pallet, "));
    q.addLine(QStringLiteral("  :nome_terminal, :peso_padrao_real, :ID_PROCESSO, :AGRUPARPROCESSO, :UTILIZA_PROCESSO_PRODUCAO, "));
    q.addLine(QStringLiteral("  :QTDE_VARA, :ID_RECIPIENTE_INDUSTRIAL, :TARA_TOTAL_VARA, :PESO_RECIPIENTE, "));
    q.addLine(QStringLiteral("  :ID_RECEPCAO_ORIGEM, :ID_RASTREIO_ORIGEM) "));
    auto p = [&q](const char *nome) -> db::Param & { return q.paramByName(QLatin1String(nome)); };
    p("id_lote_entrada").setAsFloat(id);
    p("numero_caixa").setAsString(etiqueta.numeroCaixa);
    p("data_producao").setAsDateTime(etiqueta.dataProducao);
    p("sequencial_produto").setAsFloat(etiqueta.sequencialProduto);
    p("peso").setAsFloat(etiqueta.pesoLiquido);
    p("tipo_movimento").setAsFloat(etiqueta.tipoMovimento);
    p("especie_movimento").setAsString(etiqueta.especieMovimento);
    p("id_parametro_lote").setAsFloat(etiqueta.idParametroLote);
    p("data_validade").setAsDateTime(etiqueta.dataValidade);
    p("quantidade").setAsInteger(etiqueta.qtdPC);
    VincularDouble(p("tipo_embalagem"), etiqueta.tipoEmbalagem);
    p("tara_total").setAsFloat(etiqueta.tara);
    p("reimpressao").setAsInteger(etiqueta.reimpressao);
    p("producao").setAsInteger(etiqueta.producao);
    p("reprocessamento").setAsInteger(etiqueta.reprocessamento);
    p("tara_embalagem").setAsFloat(etiqueta.taraEmbalagem);
    p("tara_caixa").setAsFloat(etiqueta.taraCaixa);
    VincularDouble(p("id_tabela_pcp"), etiqueta.idTabelaPcp);
    VincularDouble(p("id_idioma"), etiqueta.idIdioma);
    VincularDouble(p("id_item_tabela_pcp"), etiqueta.idItemTabelaPcp);
    p("data_impressa").setAsDateTime(etiqueta.dataImpressa);
    VincularData(p("data_abate"), etiqueta.dataAbate);
    VincularDouble(p("id_lote_anterior"), etiqueta.idLoteAnteriorRep);
    VincularData(p("data_congelamento"), etiqueta.dataCongelamento);
    VincularTexto(p("sexo"), etiqueta.sexo);
    p("codigo_sif").setAsString(etiqueta.codigoSif);
    VincularDouble(p("id_local_producao"), etiqueta.idLocalProducao);
    p("id_linha_producao").setAsFloat(etiqueta.idLinhaProducao);
    VincularDouble(p("id_ordem_venda"), etiqueta.idOrdemVenda);
    VincularDouble(p("id_pallet"), etiqueta.idPallet);
    p("nome_terminal").setAsString(etiqueta.nomeTerminal);
    VincularDoubleOuNulo(p("peso_padrao_real"), etiqueta.pesoPadraoReal);
    VincularDoubleOuNulo(p("ID_PROCESSO"), etiqueta.idProcesso);
    p("AGRUPARPROCESSO").setAsString(etiqueta.agruparProcesso);
    p("UTILIZA_PROCESSO_PRODUCAO").setAsFloat(etiqueta.utilizaProcessoProducao ? 1 : 0);
    p("QTDE_VARA").setAsFloat(etiqueta.qtdeVara);
    VincularDoubleOuNulo(p("ID_RECIPIENTE_INDUSTRIAL"), etiqueta.idRecipienteIndustrial);
    p("TARA_TOTAL_VARA").setAsFloat(etiqueta.taraTotalVara);
    p("PESO_RECIPIENTE").setAsFloat(etiqueta.pesoRecipiente);
    VincularDoubleOuNulo(p("ID_RECEPCAO_ORIGEM"), etiqueta.idRecepcaoOrigem);
    VincularDoubleOuNulo(p("ID_RASTREIO_ORIGEM"), etiqueta.idRastreioOrigem);
    q.execSql();

    if (etiqueta.reprocessamento == 1)
        ReprocessarLoteAnterior();
    if (etiqueta.Q_EtiquetaInterna && etiqueta.Q_EtiquetaInterna->isActive())
        VincularEtiquetasInternas();
    if (etiqueta.geraProducaoAutomatica)
        RegistrarProducaoAutomatica();
}

// The earlier lot leaves stock: it is marked reprocessed and cancelled, and
// its movement goes out of the lot stock account, together.
void TGravacaoLote::ReprocessarLoteAnterior()
{
    db::Transaction transacao(m_dataBaseName);
    db::Query anterior(m_dataBaseName);
    anterior.addLine(QStringLiteral("SELECT l.id_lote_entrada, "));
    anterior.addLine(QStringLiteral("       l.sequencial_produto, "));
    anterior.addLine(QStringLiteral("       nvl(l.codigo_almoxarifado,m.codigo_almoxarifado) codigo_almoxarifado, "));
    anterior.addLine(QStringLiteral("       l.numero_caixa, "));
    anterior.addLine(QStringLiteral("       l.data_producao, "));
    anterior.addLine(QStringLiteral("       l.peso, "));
    anterior.addLine(QStringLiteral("       l.tipo_movimento, "));
    anterior.addLine(QStringLiteral("       l.especie_movimento "));
    anterior.addLine(QStringLiteral("  FROM talvo_mat.material m, "));
    anterior.addLine(QStringLiteral("       talvo_ven.produto p, "));
    anterior.addLine(QStringLiteral("       talvo_pcp.lote_entrada l "));
    anterior.addLine(QStringLiteral(" WHERE l.sequencial_produto = p.sequencial_produto "));
    anterior.addLine(QStringLiteral("   AND p.codigo_material = m.codigo_material "));
    anterior.addLine(QStringLiteral("   AND l.id_lote_entrada = :id_lote_entrada "));
    VincularDouble(anterior.paramByName(QStringLiteral("id_lote_entrada")), etiqueta.idLoteAnteriorRep);
    anterior.open();
    if (anterior.isEmpty()) {
        transacao.commit();
        return;
    }

    db::Query marca(m_dataBaseName);
    marca.addLine(QStringLiteral("UPDATE talvo_pcp.lote_entrada "));
    marca.addLine(QStringLiteral("   SET REPROCESSAMENTO = 1, "));
    marca.addLine(QStringLiteral("       CANCELADO = 1 "));
    marca.addLine(QStringLiteral(" WHERE id_lote_entrada = :id_lote_entrada "));
    marca.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(anterior.fieldByName(QStringLiteral("id_lote_entrada")).asFloat());
    marca.execSql();

    auto campo = [&anterior](const char *nome) { return anterior.fieldByName(QLatin1String(nome)); };
    db::Query conta(m_dataBaseName);
    conta.addLine(QStringLiteral("SELECT pkg_conta_corrente_lote.incluir( "));
    conta.addLine(QStringLiteral("         :id_lote_entrada, null, null, null, null, null, "));
    conta.addLine(QStringLiteral("         :sequencial_produto, :codigo_almoxarifado, :numero_caixa, "));
    conta.addLine(QStringLiteral("         :data_producao, :peso, :id_lote_entrada, "));
    conta.addLine(QStringLiteral("         :tipo_movimento, :especie_movimento, null, 'S', 0) "));
    conta.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(campo("id_lote_entrada").asFloat());
    VincularDouble(conta.paramByName(QStringLiteral("sequencial_produto")), campo("sequencial_produto").asVariant());
    VincularDouble(conta.paramByName(QStringLiteral("codigo_almoxarifado")), campo("codigo_almoxarifado").asVariant());
    VincularTexto(conta.paramByName(QStringLiteral("numero_caixa")), campo("numero_caixa").asVariant());
    conta.paramByName(QStringLiteral("data_producao")).setAsDateTime(campo("data_producao").asDateTime());
    VincularDouble(conta.paramByName(QStringLiteral("peso")), campo("peso").asVariant());
    VincularDouble(conta.paramByName(QStringLiteral("tipo_movimento")), campo("tipo_movimento").asVariant());
    VincularTexto(conta.paramByName(QStringLiteral("especie_movimento")), campo("especie_movimento").asVariant());
    conta.execSql();
    transacao.commit();
}

void TGravacaoLote::VincularEtiquetasInternas()
{
    db::Query &internas = *etiqueta.Q_EtiquetaInterna;
    for (internas.first(); !internas.eof(); internas.next()) {
        db::Query q(m_dataBaseName);
        q.addLine(QStringLiteral("UPDATE TALVO_PCP.ETIQUETA_INTERNA"));
        q.addLine(QStringLiteral("SET ID_LOTE_ENTRADA  = :id_lote_entrada"));
        q.addLine(QStringLiteral("WHERE ID_ETIQUETA_INTERNA = :ID_ETIQUETA_INTERNA"));
        VincularDouble(q.paramByName(QStringLiteral("id_lote_entrada")), etiqueta.idLoteEntradaGerado);
        q.paramByName(QStringLiteral("ID_ETIQUETA_INTERNA")).setAsFloat(internas.fieldByName(QStringLiteral("ID")).asFloat());
        q.execSql();
    }
    internas.close();
    internas.open();
}

void TGravacaoLote::RegistrarProducaoAutomatica()
{
    db::Query sequencia(m_dataBaseName);
    sequencia.addLine(QStringLiteral(" select nextval('talvo_pcp.sq_producao_automatica') id_producao_automatica from dual"));
    sequencia.open();
    const double id = sequencia.fieldByName(QStringLiteral("id_producao_automatica")).asFloat();

    const QString leitura = etiqueta.PreEtiquetasLeitura + QLatin1Char('%') +
                            FormatarNumero(etiqueta.PreEtiquetaQtdePecas, QStringLiteral("00")) + QLatin1Char('%') +
                            TextoNumero(etiqueta.pesoLiquido * 1000) + QLatin1Char('g');

    db::Query q(m_dataBaseName);
    q.addLine(QStringLiteral(" insert into talvo_pcp.producao_automatica "));
    q.addLine(QStringLiteral("   (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, "));
    q.addLine(QStringLiteral("    data_producao, data_criacao, usuario_criacao, string_plc, mensagem_erro, "));
    q.addLine(QStringLiteral("    id_tabela_pcp, origem_automatica) "));
    q.addLine(QStringLiteral(" values "));
    q.addLine(QStringLiteral("   (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada, "));
    q.addLine(QStringLiteral("    :data_producao, sysdate(), session_user, :string_plc, :mensagem_erro, "));
    q.addLine(QStringLiteral("    :id_tabela_pcp, :origem_automatica) "));
    q.paramByName(QStringLiteral("id_producao_automatica")).setAsFloat(id);
    q.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(etiqueta.idLinhaProducao);
    q.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(etiqueta.PreEtiquetaID);
    VincularDouble(q.paramByName(QStringLiteral("id_lote_entrada")), etiqueta.idLoteEntradaGerado);
    q.paramByName(QStringLiteral("data_producao")).setAsDateTime(etiqueta.dataProducao);
    q.paramByName(QStringLiteral("string_plc")).setAsString(leitura);
    q.paramByName(QStringLiteral("mensagem_erro")).setAsString(QStringLiteral("Gerado Lote Entrada (Saída de Produção)"));
    VincularDouble(q.paramByName(QStringLiteral("id_tabela_pcp")), etiqueta.idTabelaPcp);
    q.paramByName(QStringLiteral("origem_automatica")).setAsFloat(0);
    q.execSql();
}
