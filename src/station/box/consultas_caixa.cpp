#include "station/box/consultas_caixa.h"

namespace {

void definir(db::Query &q, std::initializer_list<const char *> linhas)
{
    q.clearSql();
    q.addLines(linhas);
}

// Orders of the production day: the company's standing default order first,
// then the orders programmed for the day by order and item priority. Oracle
// kept that sequence through the branch order of UNION ALL and the inner
// ORDER BY; here the column ORDEM carries it into an ORDER BY of the whole
// union (rows of equal priority keep no particular order).
void ordemProducaoDefault(db::Query &q)
{
    definir(q, {
        "--Ordem de produção padrão (talvo_pcp.parametros)",
        "SELECT /*PRG# 4902*/ to_char(t.id_tabela_pcp,'000000000') id_tabela_pcp,",
        "       i.id_item_tabela_pcp,",
        "       decode(t.data_programacao,NULL,1,0) generica,",
        "       t.id_linha_producao,",
        "       i.data_etiqueta,",
        "       0 ordem",
        "  FROM talvo_pcp.parametros p, talvo_pcp.tabela_pcp t, talvo_pcp.item_tabela_pcp i, talvo_ven.produto pr",
        " WHERE i.id_tabela_pcp = t.id_tabela_pcp",
        "   AND i.sequencial_produto = pr.sequencial_produto",
        "   AND pr.codigo_produto = decode(:codigo_produto, '0', pr.codigo_produto, :codigo_produto)",
        "   AND i.situacao NOT IN ('C','P')",
        "   AND t.id_linha_producao = :id_linha_producao",
        "   AND p.codigo_empresa = :codigo_empresa",
        "   and p.id_tabela_pcp = t.id_tabela_pcp",
        "   AND t.situacao = 'A'",
        "   AND i.situacao = 'A'",
        "   AND nvl(i.id_processo,0) = decode(:id_processo,0,nvl( i.id_processo,0) , :id_processo )",
        "   AND ( p.utiliza_controle_producao = 0",
        "         OR(p.utiliza_controle_producao = 1",
        "            and pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'",
        "            and pkg_historico_horas_tabela_pcp.situacao_historico(t.id_tabela_pcp) = 'S' ) )",
        "UNION ALL",
        "--Ordem de Produção programada para a data",
        "SELECT v.id_tabela_pcp, v.id_item_tabela_pcp, generica, v.id_linha_producao, v.data_etiqueta, v.ordem",
        "  FROM ( SELECT to_char(i.id_tabela_pcp,'000000000') id_tabela_pcp,",
        "                i.id_item_tabela_pcp,",
        "                decode(t.data_programacao,NULL,1,0) generica,",
        "                t.id_linha_producao,",
        "                i.data_etiqueta,",
        "                row_number() over (ORDER BY t.prioridade, i.prioridade_producao) ordem",
        "           FROM talvo_ven.produto pr, talvo_pcp.item_tabela_pcp i, talvo_pcp.tabela_pcp t,",
        "                talvo_pcp.linha_producao lp, talvo_pcp.parametros p",
        "          WHERE i.id_tabela_pcp = t.id_tabela_pcp",
        "            AND i.sequencial_produto = pr.sequencial_produto",
        "            AND t.id_linha_producao = lp.id_linha_producao",
        "            AND lp.codigo_empresa = p.codigo_empresa",
        "            AND pr.codigo_produto = decode(:codigo_produto, '0', pr.codigo_produto, :codigo_produto)",
        "            AND i.situacao NOT IN('C','P')",
        "            AND t.id_linha_producao = :id_linha_producao",
        "            AND t.situacao = 'A'",
        "            AND i.situacao = 'A'",
        "            AND t.data_programacao = :data",
        "            AND nvl(i.id_processo,0) = decode(:id_processo,0,nvl( i.id_processo,0) , :id_processo )",
        "            AND ( nvl(p.utiliza_controle_producao,0) = 0",
        "                  OR(p.utiliza_controle_producao = 1",
        "                     and pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'",
        "                     and pkg_historico_horas_tabela_pcp.situacao_historico(t.id_tabela_pcp) in ('A', 'S') ) )",
        "       ) v",
        " ORDER BY ordem",
    });
}

// Rows by order priority, item priority and label date; rows equal in all
// three keep no particular order, as in Oracle.
void prioridadeOp(db::Query &q)
{
    definir(q, {
        "SELECT /*PRG# 4902*/ to_char(i.id_tabela_pcp,'000000000') id_tabela_pcp,",
        "       t.prioridade,",
        "       nvl(trunc(i.Data_Etiqueta), trunc(sysdate())),",
        "       id_item_tabela_pcp,",
        "       decode(t.data_programacao,NULL,1,0) generica,",
        "       i.data_etiqueta ,",
        "       t.descricao",
        "  FROM talvo_pcp.tabela_pcp t,",
        "       talvo_pcp.linha_producao lp LEFT JOIN talvo_pcp.parametros p ON lp.codigo_empresa = p.codigo_empresa,",
        "       talvo_pcp.item_tabela_pcp i, talvo_ven.produto pr",
        " WHERE i.sequencial_produto = pr.sequencial_produto",
        "   AND i.id_tabela_pcp = t.id_tabela_pcp",
        "   AND t.id_linha_producao = lp.id_linha_producao",
        "   AND i.situacao = 'A'",
        "   AND t.situacao = 'A'",
        "   AND pr.codigo_produto = :codigo_produto",
        "   AND t.id_linha_producao = :id_linha_producao",
        "   AND nvl(i.id_processo,0) = decode(:id_processo,0,nvl( i.id_processo,0) , :id_processo )",
        "   and nvl(pkg_linha_producao.visualizaOpTurno(t.id_tabela_pcp,lp.id_linha_producao,'I'),1) = 1",
        "   AND ( nvl(p.utiliza_controle_producao,0) = 0",
        "         OR(p.utiliza_controle_producao = 1",
        "            and pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'",
        "            and pkg_historico_horas_tabela_pcp.situacao_historico(t.id_tabela_pcp) in ('A', 'S') ) )",
        " ORDER BY t.prioridade, i.prioridade_producao ,nvl(trunc(i.Data_Etiqueta),trunc(sysdate()))",
    });
}

// Every order of IN-list key 9, with the item columns filled only on the rows
// of the chosen items: the product's first item not closed, or all of them
// when the line lets the operator pick the order. Oracle's "ROWNUM = 1" counted
// the rows left after "situacao <> 'C'", in the inner ORDER BY; NUMERO_LINHA
// counts the same rows in the same order. Order and item keys break ties of
// priority (Oracle left them to chance), and among orders of equal priority
// the one holding the chosen item comes first, so the first row always
// carries the item when there is one.
void ordemProducao(db::Query &q)
{
    definir(q, {
        "SELECT t.id_tabela_pcp , t.id_tabela_pcp || ' - ' || t.descricao descricao, t.operacao ,it.*",
        "  FROM talvo_pcp.tabela_pcp t",
        "  LEFT JOIN ( SELECT it.id_item_tabela_pcp, it.situacao, it.codigo_produto, it.prioridade_producao,",
        "                     it.id_tabela_pcp, it.codigo_almoxarifado, it.imprime_etiqueta_pallet,",
        "                     it.id_layout_etiqueta_pallet, it.quantidade_produzida_pallet,",
        "                     it.unidade_produzida_pallet, it.enderecar_automaticamente,",
        "                     it.id_endereco_almoxarifado, it.pallet_distinto , it.exige_etiqueta_interna",
        "                FROM (SELECT it.id_tabela_pcp, it.id_item_tabela_pcp, it.situacao, it.prioridade_producao,",
        "                             m.codigo_almoxarifado, it.imprime_etiqueta_pallet, it.id_layout_etiqueta_pallet,",
        "                             it.quantidade_produzida_pallet,",
        "                             decode(it.unidade_produzida_pallet,'C','Cx','Kg') unidade_produzida_pallet,",
        "                             pr.codigo_produto,",
        "                             nvl(it.enderecar_automaticamente,0) enderecar_automaticamente,",
        "                             it.id_endereco_almoxarifado, l.permite_selecionar_op, it.pallet_distinto ,",
        "                             da.exige_etiqueta_interna,",
        "                             row_number() over (ORDER BY t.prioridade, it.prioridade_producao,",
        "                                                         t.id_tabela_pcp, it.id_item_tabela_pcp) numero_linha",
        "                        from talvo_pcp.item_tabela_pcp it",
        "                        LEFT JOIN talvo_ven.ordem_venda ov ON it.id_ordem_venda = ov.id_ordem_venda",
        "                        LEFT JOIN talvo_pec.destino_abate da ON ov.id_destino_abate = da.id_destino_abate,",
        "                             talvo_mat.material m, talvo_ven.produto pr, talvo_pcp.tabela_pcp t,",
        "                             talvo_pcp.linha_producao l",
        "                       where it.sequencial_produto = pr.sequencial_produto",
        "                         AND it.id_tabela_pcp = t.id_tabela_pcp",
        "                         and it.id_tabela_pcp in ( select numero from talvo.clausula_in where chave = 9)",
        "                         and m.codigo_material = pr.codigo_material",
        "                         and l.id_linha_producao = t.id_linha_producao",
        "                         and pr.codigo_produto = :codigo_produto",
        "                         and it.situacao <> 'C'",
        "                     ) it",
        "               WHERE ( ( it.numero_linha = 1 and it.permite_selecionar_op = 0)",
        "                       or (it.permite_selecionar_op = 1 ) )",
        "            ) it ON t.id_tabela_pcp = it.id_tabela_pcp",
        " WHERE t.id_tabela_pcp in ( select numero from talvo.clausula_in where chave = 9)",
        "   AND nvl(pkg_linha_producao.visualizaOpTurno(t.id_tabela_pcp,t.id_linha_producao,'I'),1) = 1",
        " ORDER BY t.prioridade, it.id_item_tabela_pcp IS NULL, it.prioridade_producao, t.id_tabela_pcp,",
        "          it.id_item_tabela_pcp",
    });
}

void detalhesProduto(db::Query &q)
{
    definir(q, {
        "SELECT DISTINCT /*PRG# 4902*/ p.sequencial_produto, p.codigo_produto, p.descricao, p.codigo_barra,",
        "       p.id_embalagem, p.permite_peso_padrao, p.tipo_peso_padrao ,",
        "       nvl(p.quantidade_embalagem,0) quantidade_embalagem,",
        "       nvl(p.embalagem_individual,0) embalagem_individual,",
        "       nvl(p.embalagem_coletiva,0) embalagem_coletiva, p.especie_volume,",
        "       nvl(p.peso_liquido,0) peso_liquido, nvl(p.peso_bruto,0) peso_bruto, p.tipo_classificacao,",
        "       p.utiliza_gancheira, p.tara_gancheira, p.tara_carretilha, p.valida_producao_peso_padrao,",
        "       p.variacao_peso_padrao_minimo, p.variacao_peso_padrao_maximo, m.id_layout_exp, l.origem,",
        "       OP.id_tabela_pcp, OP.id_item_tabela_pcp, OP.id_ordem_venda, OP.data_producao, OP.operacao,",
        "       nvl(OP.qtd_minima_pecas,0) qtd_minima_pecas, nvl(OP.qtd_maxima_pecas,0) qtd_maxima_pecas,",
        "       OP.quantidade_produzir, nvl(OP.dias_validade, p.dias_validade) dias_validade,",
        "       nvl(OP.tipo_unidade_medida, 'U') tipo_unidade_medida,",
        "       nvl(OP.limite_minimo_peso,0) limite_minimo_peso, nvl(OP.limite_maximo_peso,0) limite_maximo_peso,",
        "       OP.numero_lote, OP.operacao_lote, OP.id_parametro_lote,",
        "       nvl(OP.tara_ordem_producao,0) tara_ordem_producao, nvl(OP.id_idioma, le.id_idioma) id_idioma,",
        "       case when nvl(p.calcula_validade_sobre, 'E') = 'E'",
        "            then OP.data_etiqueta + nvl(OP.dias_validade, p.dias_validade)",
        "            else OP.data_abate + nvl(OP.dias_validade, p.dias_validade) end data_validade,",
        "       OP.data_etiqueta, nvl(OP.imprime_validade, 1) imprime_validade,",
        "       OP.tara_embalagem tara_embalagem_Ordem, OP.data_abate, OP.dias_congelamento, OP.sexo,",
        "       (CASE WHEN (nvl(p.peso_bruto,0) = 0) THEN 0",
        "             WHEN (l.origem = 'T') THEN (nvl(p.peso_bruto,0) - (nvl(p.peso_bruto,0) * 90) /100)",
        "             WHEN (OP.id_item_tabela_pcp IS NOT NULL)",
        "                  THEN nvl(OP.limite_minimo_peso, (p.peso_bruto - (p.peso_bruto * OP.percentual_variacao_embalagem) /100))",
        "             ELSE (p.peso_bruto - (p.peso_bruto * 70) /100) END) limite_peso,",
        "       LE.ativo, op.LOTE_ABATE_ETIQUETA ,",
        "       case when (op.operacao = 'P')",
        "             and ( (P.EXIGE_ETIQUETA_INTERNA = 1 ) or (OP.EXIGE_ETIQUETA_INTERNA = 1) ) then 1",
        "            else 0 end EXIGE_ETIQUETA_INTERNA",
        "  FROM talvo_ven.produto p",
        "  JOIN talvo_ven.linha l ON p.sequencial_linha = l.sequencial_linha",
        "  JOIN talvo_mat.material m ON p.codigo_material = m.codigo_material",
        "  LEFT JOIN talvo_ven.layout_exp le ON m.id_layout_exp = le.id_layout_exp",
        "  LEFT JOIN (SELECT t.origem, t.operacao, i.id_tabela_pcp, i.id_item_tabela_pcp, i.sequencial_produto,",
        "                    i.data_producao, i.qtd_minima_pecas, i.qtd_maxima_pecas,",
        "                    i.quantidade_produzir + ((i.quantidade_produzir * nvl(i.tolerancia,0))/100) quantidade_produzir,",
        "                    i.dias_validade, i.percentual_variacao_embalagem, i.tipo_unidade_medida,",
        "                    i.limite_minimo_peso, i.limite_maximo_peso, pl.numero_lote, pl.operacao operacao_lote,",
        "                    i.id_parametro_lote, i.tara_ordem_producao, i.id_idioma, i.data_etiqueta,",
        "                    i.imprime_validade, i.tara_embalagem, i.data_abate, i.dias_congelamento, i.sexo,",
        "                    nvl(t.id_ordem_venda, i.id_ordem_venda) id_ordem_venda,",
        "                    nvl(t.LOTE_ABATE_ETIQUETA,0) LOTE_ABATE_ETIQUETA , DA.EXIGE_ETIQUETA_INTERNA",
        "               FROM talvo_pcp.item_tabela_pcp i",
        "               LEFT JOIN talvo_pcp.parametro_lote pl ON i.id_parametro_lote = pl.id_parametro_lote",
        "               LEFT JOIN talvo_pcp.tabela_pcp t ON i.id_tabela_pcp = t.id_tabela_pcp",
        "               LEFT JOIN talvo_ven.ordem_venda ov ON i.id_ordem_venda = ov.id_ordem_venda",
        "               LEFT JOIN talvo_pec.destino_abate da ON da.id_destino_abate = ov.id_destino_abate",
        "              WHERE t.id_tabela_pcp = :ordem_producao",
        "                AND i.id_item_tabela_pcp = :id_item_tabela_pcp ) OP",
        "         ON p.sequencial_produto = OP.sequencial_produto",
        " WHERE p.codigo_produto = :codigo_produto",
        "   AND nvl(OP.origem, l.origem) = :origem",
    });
}

void tara(db::Query &q)
{
    definir(q, {
        "SELECT /*PRG# 4902*/ nvl(emb.utiliza_embalagem_plastica,0) utiliza_embalagem_plastica,",
        "       nvl(emb.peso_embalagem_plastica,0) peso_embalagem_plastica,",
        "       nvl(decode(nvl(i.tara_ordem_producao,0),0, emb.peso, i.tara_ordem_producao),0) peso_embalagem,",
        "       nvl(p.quantidade_embalagem,0) quantidade_embalagem,",
        "       nvl(p.embalagem_individual,0) embalagem_individual,",
        "       nvl(p.embalagem_coletiva,0) embalagem_coletiva,",
        "       nvl(i.tara_embalagem,0) + nvl(i.tara_ordem_producao, 0) tara_embalagem_prg,",
        "       nvl(i.tara_embalagem,talvo_ven.peso_bruto_produto(P.Sequencial_Produto,0, :p_qtd_pc, 1, i.tara_ordem_producao)",
        "                            - nvl(decode(nvl(i.tara_ordem_producao,0),0, emb.peso, i.tara_ordem_producao),0) ) tara_embalagem,",
        "       talvo_ven.peso_bruto_produto(P.Sequencial_Produto,0, :p_qtd_pc, 1,0 ) tara_total",
        "  FROM talvo_ven.produto p",
        "  LEFT JOIN talvo_ven.embalagem emb ON emb.id_embalagem = p.id_embalagem",
        "  LEFT JOIN talvo_pcp.item_tabela_pcp i ON i.sequencial_produto = p.sequencial_produto",
        "                                       AND i.id_item_tabela_pcp = :id_item_tabela_pcp",
        " WHERE p.codigo_produto = :codigo_produto",
    });
}

void layoutOrdem(db::Query &q)
{
    definir(q, {
        "SELECT /*PRG# 4902*/ decode(:layout_reprocesso,'S', i.id_layout_exp_reprocesso, i.id_layout_exp) id_layout_exp,",
        "       i.id_idioma, i.id_layout_exp_reprocesso,",
        "       decode(:layout_reprocesso,'S', le.ativo, l.ativo) ativo",
        "  FROM talvo_pcp.item_tabela_pcp i",
        "  JOIN talvo_ven.produto p ON i.sequencial_produto = p.sequencial_produto",
        "  LEFT JOIN talvo_ven.layout_exp l ON i.id_layout_exp = l.id_layout_exp",
        "  LEFT JOIN talvo_ven.layout_exp le ON i.id_layout_exp_reprocesso = le.id_layout_exp",
        " WHERE p.codigo_produto = :codigo_produto",
        "   AND i.id_tabela_pcp = :id_tabela_pcp",
    });
}

void layout(db::Query &q)
{
    definir(q, {
        "SELECT /*PRG# 4902*/ M.ID_LAYOUT_EXP, L.ID_IDIOMA, L.ATIVO",
        "  FROM TALVO_VEN.PRODUTO P, TALVO_MAT.MATERIAL M, TALVO_VEN.LAYOUT_EXP L",
        " WHERE M.CODIGO_MATERIAL = P.CODIGO_MATERIAL",
        "   AND M.ID_LAYOUT_EXP = L.ID_LAYOUT_EXP",
        "   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
    });
}

void destinoOp(db::Query &q)
{
    definir(q, {
        "select d.id_destino_abate, d.sigla, utiliza_separacao_lote, qtde_maxima_kg_lote, formatacao_lote,",
        "       tempo_parada_lote, coleta_primeira_caixa_lote, coleta_aleatoria_caixa_lote,",
        "       qtde_caixa_coleta_lote, coleta_ultima_caixa_lote, utiliza_coleta_lote, t.id_familia,",
        "       decode(it.tipo_unidade_medida, 'P', it.quantidade_produzir,",
        "              it.quantidade_produzir * pr.peso_liquido) quantidade_produzir,",
        "       d.controle_lote_por_op, pr.peso_liquido peso_liquido_produto",
        "  from talvo_pec.destino_abate d, talvo_ven.ordem_venda ov, talvo_pcp.item_tabela_pcp it,",
        "       talvo_pcp.tabela_pcp t, talvo_ven.produto pr",
        " where d.id_destino_abate = ov.id_destino_abate",
        "   and pr.sequencial_produto = it.sequencial_produto",
        "   and it.id_ordem_venda = ov.id_ordem_venda",
        "   and t.id_tabela_pcp = it.id_tabela_pcp",
        "   and it.id_tabela_pcp = :id_tabela_pcp",
        "   AND it.sequencial_produto = :sequencial_produto",
    });
}

void loteSeparacao(db::Query &q)
{
    definir(q, {
        "select * from talvo_pcp.lote_separacao",
        " where id_lote_separacao = (select max(id_lote_separacao) from talvo_pcp.lote_separacao",
        "                             where data_lote = :data_producao",
        "                               and sequencial_produto = :sequencial_produto",
        "                               and :id_lote_separacao = 0)",
        "union all",
        "select * from talvo_pcp.lote_separacao where id_lote_separacao = :id_lote_separacao",
    });
}

void preEtiquetaQtdAmostra(db::Query &q)
{
    definir(q, {
        "select count(p.amostra) qtd_amostras",
        "  from talvo_pcp.pre_etiqueta p",
        " where p.amostra = 'S'",
        "   and p.id_lote_separacao = :id_lote_separacao",
    });
}

// Newest lot first, newest label first; a null sequence sorts first, as it
// did in Oracle.
void preEtiqueta(db::Query &q)
{
    definir(q, {
        "SELECT T.*, S.DATA_LOTE,",
        "       SUM(T.PESO_LIQUIDO) OVER(PARTITION BY S.ID_LOTE_SEPARACAO) TOTAL_PESO_LIQUIDO,",
        "       MAX(T.SEQUENCIA_ETIQUETA) OVER(PARTITION BY S.ID_LOTE_SEPARACAO) ULTIMA_SEQUENCIA,",
        "       decode(T.AMOSTRA, 'S', 'Pesagem Selecionada para Amostra', '') DESCRICAO_AMOSTRA,",
        "       SUM(T.AMOSTRA_AUTOMATICA) OVER(PARTITION BY S.ID_LOTE_SEPARACAO) TOTAL_AMOSTRA_AUTOMATICA,",
        "       pkg_lote_separacao.etiqueta_lote(S.DATA_LOTE, PR.CODIGO_PRODUTO, S.SEQUENCIA_LOTE, D.FORMATACAO_LOTE) ETIQUETA_LOTE,",
        "       D.QTDE_MAXIMA_KG_LOTE, D.QTDE_CAIXA_COLETA_LOTE, PR.CODIGO_PRODUTO, PR.DESCRICAO DESCRICAO_PRODUTO,",
        "       TO_CHAR(T.DATA_CRIACAO, 'HH24:MI') HORA_CRIACAO,",
        "       LPAD(PR.CODIGO_PRODUTO, 9, '0') || LPAD(T.ID_PRE_ETIQUETA, 10, '0') ETIQUETA,",
        "       ROUND((SUM(T.PESO_LIQUIDO) OVER(PARTITION BY S.ID_LOTE_SEPARACAO)",
        "              / COUNT(1) OVER(PARTITION BY S.ID_LOTE_SEPARACAO)),2) MEDIA_PESO_LIQUIDO",
        "  FROM TALVO_PCP.PRE_ETIQUETA T, TALVO_PCP.LOTE_SEPARACAO S, TALVO_PCP.ITEM_TABELA_PCP IT,",
        "       TALVO_VEN.ORDEM_VENDA OV, TALVO_PEC.DESTINO_ABATE D, TALVO_VEN.PRODUTO PR",
        " WHERE T.ID_TABELA_PCP = IT.ID_TABELA_PCP",
        "   AND IT.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO",
        "   AND PR.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO",
        "   AND IT.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA",
        "   AND OV.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE",
        "   AND T.ID_LOTE_SEPARACAO = S.ID_LOTE_SEPARACAO",
        "   AND IT.SEQUENCIAL_PRODUTO = DECODE(:SEQUENCIAL_PRODUTO, 0, IT.SEQUENCIAL_PRODUTO, :SEQUENCIAL_PRODUTO)",
        "   AND T.ID_PRE_ETIQUETA = DECODE(:ID_PRE_ETIQUETA, 0, T.ID_PRE_ETIQUETA, :ID_PRE_ETIQUETA)",
        "   AND IT.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP, 0, IT.ID_TABELA_PCP, :ID_TABELA_PCP)",
        "   AND TRUNC(T.DATA_CRIACAO) = :DATA_PRODUCAO",
        " ORDER BY S.SEQUENCIA_LOTE DESC, T.SEQUENCIA_ETIQUETA DESC",
    });
}

// Oracle returned these rows in no stated order; they come by order priority
// and key, so the first other order found unfinished is the most urgent one.
void buscaOpAtiva(db::Query &q)
{
    definir(q, {
        "SELECT TMP.* FROM(SELECT t.*, t.qtde_maxima_kg_lote - t.peso_liquido restante",
        "  FROM(SELECT t.id_tabela_pcp, t.id_tabela_pcp OP, t.descricao, t.prioridade, t.data_fechamento,",
        "              t.usuario_fechamento, t.data_encerramento, t.situacao situacao_op, it.quantidade_produzir,",
        "              d.programado_op, d.qtde_maxima_kg_lote,",
        "              nvl((select sum(p.peso_liquido)",
        "                     from talvo_pcp.pre_etiqueta p, talvo_pcp.lote_separacao s",
        "                    where p.id_lote_separacao = s.id_lote_separacao",
        "                      and p.id_tabela_pcp = t.id_tabela_pcp",
        "                      and p.sequencial_produto = it.sequencial_produto),0) peso_liquido",
        "         FROM talvo_pcp.tabela_pcp t",
        "         LEFT JOIN talvo_pcp.historico_horas_tabela_pcp h ON t.id_tabela_pcp = h.id_tabela_pcp,",
        "              talvo_pcp.item_tabela_pcp it, talvo_pec.destino_abate d, talvo_ven.ordem_venda ov",
        "        WHERE it.id_ordem_venda = ov.id_ordem_venda",
        "          AND d.id_destino_abate = ov.id_destino_abate",
        "          AND it.id_tabela_pcp = t.id_tabela_pcp",
        "          AND it.sequencial_produto = :sequencial_produto",
        "          AND t.id_linha_producao = :id_linha_producao",
        "          AND d.id_destino_abate = :id_destino_abate",
        "          AND t.data_programacao = :data_producao",
        "          AND not exists (select 1 from talvo_pcp.pre_etiqueta p",
        "                           where p.sequencial_produto = it.sequencial_produto",
        "                             and p.id_tabela_pcp = it.id_tabela_pcp",
        "                             and p.ultima_etiqueta_lote = 1))t) TMP",
        " ORDER BY TMP.prioridade, TMP.id_tabela_pcp",
    });
}

void insereLoteSeparacao(db::Query &q)
{
    definir(q, {
        "insert into talvo_pcp.lote_separacao",
        "  (id_lote_separacao, codigo_empresa, data_lote, sequencial_produto, sequencia_lote,",
        "   peso_limite_lote, peso_produzido, total_amostras, situacao)",
        "values",
        "  (:id_lote_separacao, :codigo_empresa, :data_lote, :sequencial_produto, :sequencia_lote,",
        "   :peso_limite_lote, :peso_produzido, :total_amostras, :situacao)",
    });
}

void alteraPreEtiqueta(db::Query &q)
{
    definir(q, {
        "update talvo_pcp.pre_etiqueta",
        "   set peso_liquido = :peso_liquido,",
        "       tara = :tara,",
        "       pecas = :pecas,",
        "       id_lote_separacao = :id_lote_separacao,",
        "       data_criacao = :data_criacao,",
        "       sequencia_etiqueta = :sequencia_etiqueta,",
        "       amostra = :amostra,",
        "       amostra_automatica = :amostra_automatica,",
        "       user_separacao_amostra = :user_separacao_amostra,",
        "       data_separacao_amostra = :data_separacao_amostra,",
        "       ultima_etiqueta_lote = :ultima_etiqueta_lote,",
        "       id_tabela_pcp = :id_tabela_pcp",
        " where id_pre_etiqueta = :id_pre_etiqueta",
    });
}

} // namespace

void prepararConsultasCaixa(TConsultasCaixa &consultas)
{
    definir(consultas.Q_LinhaProducao, {"select l.id_linha_producao, l.codigo_empresa, l.descricao descricao, l.codigo_almoxarifado_producao, l.fornecedor_esteira_automat, l.utiliza_esteira_automatizada, l.id_layout_pre_etq_produto, l.id_layout_pre_etq_quantidade, l.tipo_processo, l.codigo_fabrica, l.desativar_controle_pc_produz, l.permite_selecionar_op, l.lote_abate_etiqueta_op_destino, l.informar_qtde_pecas, l.possui_etapas_producao, l.localiza_op_said_prod_codbarra, l.identifica_produto_produzir, l.permite_alt_dt_impres_sd_prd, l.id_layout_etq_entrada_desossa, l.id_layout_pre_etq_erro, l.imprime_etiqueta_erro, l.timeout_pesagem, l.host_automatizacao, l.port_automatizacao from talvo_pcp.linha_producao l, talvo_fis.empresa e, talvo_pcp.usuario_linha_producao u where l.codigo_empresa = e.codigo_empresa and e.codigo_empresa in (select x.codigo_empresa from talvo.empresas_permitidas x) and l.ativa = 1 and l.utiliza_esteira_automatizada = 1 and u.usuario = trim(session_user) and l.id_linha_producao = :id_linha_producao"});

    detalhesProduto(consultas.Q_DetalhesProduto);
    ordemProducao(consultas.Q_OrdemProducao);
    prioridadeOp(consultas.Q_Prioridade_OP);
    ordemProducaoDefault(consultas.Q_OrdemProducaoDefault);
    tara(consultas.Q_Tara);
    layoutOrdem(consultas.Q_Layout_Ordem);
    layout(consultas.Q_Layout);
    destinoOp(consultas.Q_DestinoOP);
    loteSeparacao(consultas.Q_LoteSeparacao);
    preEtiquetaQtdAmostra(consultas.Q_PreEtiquetaQtdAmostra);
    insereLoteSeparacao(consultas.Q_InsereLoteSeparacao);
    preEtiqueta(consultas.Q_PreEtiqueta);
    alteraPreEtiqueta(consultas.Q_AlteraPreEtiqueta);
    buscaOpAtiva(consultas.Q_BuscaOPAtiva);
}
