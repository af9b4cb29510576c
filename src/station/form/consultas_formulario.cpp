#include "station/form/consultas_formulario.h"

#include "db/query.h"
#include "station/log/grade_producao.h"

// PostgreSQL needs an alias on a derived table, and its "user" follows the
// application role where the original meant the login: session_user.

void prepararQ_Empresa(db::Query &query)
{
    query.clearSql();
    query.addLine(QStringLiteral("select * from( select 0 id_linha_producao, 1 codigo_empresa, 'TODAS' descricao, null codigo_almoxarifado_producao, null FORNECEDOR_ESTEIRA_AUTOMAT, 1 UTILIZA_ESTEIRA_AUTOMATIZADA, null ID_LAYOUT_PRE_ETQ_PRODUTO, null LAYOUT_PRE_ETQ_QUANTIDADE, null TIPO_PROCESSO, null CODIGO_FABRICA, null DESATIVAR_CONTROLE_PC_PRODUZ, null PERMITE_SELECIONAR_OP, null LOTE_ABATE_ETIQUETA_OP_DESTINO, null INFORMAR_QTDE_PECAS, null POSSUI_ETAPAS_PRODUCAO, null LOCALIZA_OP_SAID_PROD_CODBARRA, null IDENTIFICA_PRODUTO_PRODUZIR, null PERMITE_ALT_DT_IMPRES_SD_PRD, null ID_LAYOUT_ETQ_ENTRADA_DESOSSA, null ID_LAYOUT_PRE_ETQ_ERRO, 1 IMPRIME_ETIQUETA_ERRO, 7000 timeout_pesagem, null host_automatizacao, null port_automatizacao from dual"));
    query.addLine(QStringLiteral("union select l.id_linha_producao, l.codigo_empresa, l.descricao descricao, l.codigo_almoxarifado_producao, l.FORNECEDOR_ESTEIRA_AUTOMAT, l.UTILIZA_ESTEIRA_AUTOMATIZADA, L.ID_LAYOUT_PRE_ETQ_PRODUTO, l.ID_LAYOUT_PRE_ETQ_QUANTIDADE, L.TIPO_PROCESSO, L.CODIGO_FABRICA, L.DESATIVAR_CONTROLE_PC_PRODUZ, L.PERMITE_SELECIONAR_OP, L.LOTE_ABATE_ETIQUETA_OP_DESTINO, L.INFORMAR_QTDE_PECAS, L.POSSUI_ETAPAS_PRODUCAO, L.LOCALIZA_OP_SAID_PROD_CODBARRA, L.IDENTIFICA_PRODUTO_PRODUZIR, L.PERMITE_ALT_DT_IMPRES_SD_PRD, L.ID_LAYOUT_ETQ_ENTRADA_DESOSSA, l.ID_LAYOUT_PRE_ETQ_ERRO, l.IMPRIME_ETIQUETA_ERRO, l.timeout_pesagem, l.host_automatizacao, l.port_automatizacao from talvo_pcp.linha_producao l, talvo_fis.empresa e, talvo_pcp.usuario_linha_producao u where l.codigo_empresa = e.codigo_empresa AND e.codigo_empresa in (SELECT x.codigo_empresa FROM talvo.empresas_permitidas x) AND l.ativa = 1 and l.UTILIZA_ESTEIRA_AUTOMATIZADA = 1 AND l.Id_Linha_Producao = u.Id_Linha_Producao AND u.usuario = TRIM(session_user) ) linhas order by descricao"));
}

void prepararQ_ValidaTodasLinhas(db::Query &query, const QString &fornecedor)
{
    query.clearSql();
    query.addLine(QStringLiteral("select l.id_linha_producao, l.codigo_empresa, l.descricao descricao, l.timeout_pesagem, l.host_automatizacao, l.port_automatizacao from talvo_pcp.linha_producao l, talvo_fis.empresa e, talvo_pcp.usuario_linha_producao u where l.codigo_empresa = e.codigo_empresa and e.codigo_empresa in (select x.codigo_empresa from talvo.empresas_permitidas x) and l.ativa = 1 and l.utiliza_esteira_automatizada = 1 and l.id_linha_producao = u.id_linha_producao and u.usuario = trim(session_user) and l.fornecedor_esteira_automat = :fornecedor"));
    // The supplier differs per query only; it is bound like any value.
    query.paramByName(QStringLiteral("fornecedor")).setAsString(fornecedor);
}

void prepararQ_Parametros(db::Query &query)
{
    query.clearSql();
    query.addLine(QStringLiteral("select nvl(t.Producao,'') PRODUCAO, nvl(t.reprocessamento,'') REPROCESSAMENTO, nvl(t.reclassificacao,'') RECLASSIFICACAO, t.miudos, t.desossa, TO_CHAR(t.hora_inicio_dia, 'HH24:MI') hora_inicio_dia, TO_CHAR(SYSDATE(), 'HH24:MI') hora_transacao, t.atualiza_tara_embalagem, t.informar_layout_reprocesso, t.impressao_automatica_producao, t.impressao_automatica_miudos, t.impressao_automatica_tendal, t.sql_carne_com_osso, t.utiliza_estocagem_producao, t.utiliza_estocagem_miudos, t.tipo_mov_industrializado, t.tara_carretilha, t.tara_gancheira, t.desmontar_pallet_ler_etq_exp, (select nvl(po.habilitado_ue,0) from talvo_pec.parametros po where po.codigo_empresa = t.codigo_empresa) habilitado_ue, t.imprime_lote_abate_testeira, t.utiliza_controle_paradas, t.id_motivo_estorno, p.imprime_empresa, nvl(e.sif,0) sif from talvo_pcp.parametros t, talvo_pcp.parametro_numero_etiqueta p, talvo_fis.empresa e WHERE t.codigo_empresa = e.codigo_empresa and p.codigo_empresa = e.codigo_empresa and e.codigo_empresa = :codigo_empresa"));
}

void prepararQ_Processo(db::Query &query)
{
    query.clearSql();
    query.addLine(QStringLiteral("SELECT LP.ID_LINHA_PRODUCAO_PROCESSO, LP.ID_LINHA_PRODUCAO, P.ID_PROCESSO, P.DESCRICAO DESCRICAO_PROCESSO, LP.SEQUENCIA, LP.PESAGEM_ENTRADA, DECODE(LP.PESAGEM_ENTRADA,'A','Automática','Manual') DESCRICAO_ENTRADA, LP.PESAGEM_SAIDA, DECODE(LP.PESAGEM_SAIDA,'A','Automática','Manual') DESCRICAO_SAIDA, LP.AGRUPAR, LP.IMPRIMIR_ETIQUETA, LP.CODIGO_ALMOXARIFADO, (SELECT COUNT(1) FROM TALVO_PCP.LINHA_PRODUCAO_PROCESSO L2 WHERE LP.id_linha_producao = L2.id_linha_producao AND LP.AGRUPAR = L2.AGRUPAR ) POSSUI_PROCESSO_IRMAO FROM TALVO_PCP.PROCESSO P, TALVO_PCP.LINHA_PRODUCAO_PROCESSO LP WHERE P.ID_PROCESSO = LP.ID_PROCESSO AND LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO AND LP.PESAGEM_SAIDA = 'M' ORDER BY LP.SEQUENCIA"));
}

void prepararMainTable(db::Query &query, bool todasLinhas, bool apenasNovas)
{
    // The box text comes along, so a box the plant does not know still
    // shows the pre-label it carried.
    // With `apenasNovas` the rows after :desde come with those the grid
    // holds whose label failed and whose second copy is not yet printed
    // (:pendentes, their ids separated by commas), so a copy printed since
    // shows; both are read by the log's key.
    // The (+) joins become a right join from the pre-label (the log row may
    // be missing) and a left join to the lot entry; dates are bound as dates.
    // The line condition nvl(line,0) = decode(:line,0,nvl(line,0),:line) is
    // written as its two cases, so a chosen line reaches the line's index:
    // for line 0 it holds for every row, for any other it is line = :line.
    const QString filtro =
        QStringLiteral(" and pa.data_criacao >= trunc(:data_criacao::timestamp,'DD') and pa.data_criacao < trunc(:data_criacao::timestamp,'DD')+1") +
        (todasLinhas ? QString() : QStringLiteral(" and pa.id_linha_producao = :id_linha_producao")) +
        (apenasNovas ? QStringLiteral(" and (pa.id_producao_automatica > :desde"
                                      " or pa.id_producao_automatica = any(string_to_array(:pendentes, ',')::numeric[]))")
                     : QString());
    query.clearSql();
    // A failed label printed since as a second copy shows as printed, one
    // whose second copy is uncertain (claimed or maybe printed) as such; its
    // log row keeps the error.
    query.addLine(QStringLiteral("select pa.id_producao_automatica, to_char(pa.id_pre_etiqueta) id_pre_etiqueta, pa.id_linha_producao, pa.data_criacao, case when le.segunda_via = 1 and substr(pa.mensagem_erro, 1, 10) = 'ERROR_9992' then '") +
                  SegundaViaImpressa + QStringLiteral("' when le.segunda_via in (2, 3) and substr(pa.mensagem_erro, 1, 10) = 'ERROR_9992' then '") +
                  SegundaViaIncerta + QStringLiteral("' else pa.mensagem_erro end mensagem, le.data_etiqueta, nvl(le.id_tabela_pcp, pa.id_tabela_pcp) op, le.numero_caixa, le.peso + decode(pr.tara_producao,0,le.tara_total,pr.tara_producao) peso, decode(pr.tara_producao,0,le.tara_total,pr.tara_producao) tara, nvl(le.peso,pe.peso_liquido) peso_liquido, pr.codigo_produto, pr.descricao descproduto, le.quantidade qtd_pecas, pa.string_plc"));
    query.addLine(QStringLiteral("from talvo_pcp.producao_automatica pa right join talvo_pcp.pre_etiqueta pe on pa.id_pre_etiqueta = pe.id_pre_etiqueta left join talvo_pcp.lote_entrada le on pa.id_lote_entrada = le.id_lote_entrada, talvo_ven.produto pr"));
    query.addLine(QStringLiteral("where pa.id_producao_automatica is not null and pe.sequencial_produto = pr.sequencial_produto") + filtro + QStringLiteral(" and pa.origem_automatica = 1"));
    query.addLine(QStringLiteral("union select pa.id_producao_automatica, to_char(pa.id_pre_etiqueta) id_pre_etiqueta, pa.id_linha_producao, pa.data_criacao, pa.mensagem_erro mensagem, null data_etiqueta, null op, null numero_caixa, null peso, null tara, null peso_liquido, null codigo_produto, null descproduto, null qtd_pecas, pa.string_plc from talvo_pcp.producao_automatica pa where pa.id_pre_etiqueta is null") + filtro + QStringLiteral(" order by id_producao_automatica desc"));
}
