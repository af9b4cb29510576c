#include "labels/consultas_validacao.h"

#include "db/query.h"

void MontarConsultaRastreabilidade(db::Query &q)
{
    const char *linhas[] = {
        "SELECT /*PRG# 8214*/ ROUND(X.QUANTIDADE_PC_ENTRADA_CONV - (X.QUANTIDADE_PC_SAIDA_PRODUTO + ",
        "       X.QUANTIDADE_PC_SAIDA_GRUPO + X.QUANTIDADE_PC_COMPOSICAO), 2) QUANTIDADE_PC_RESTANTE, ",
        "       X.QUANTIDADE_PC_ENTRADA_CONV, X.QUANTIDADE_PC_SAIDA_GRUPO, X.QUANTIDADE_PC_COMPOSICAO, ",
        "       X.QUANTIDADE_PC_SAIDA_PRODUTO, X.QUANTIDADE_CABECA_ENTRADA ",
        "  FROM (SELECT Y.QUANTIDADE_CABECA_ENTRADA * Y.FATOR QUANTIDADE_PC_ENTRADA_CONV, ",
        "               ROUND(Y.SAIDA_GRUPO * Y.FATOR, 2) QUANTIDADE_PC_SAIDA_GRUPO, ",
        "               Y.QUANTIDADE_PC_COMPOSICAO, Y.QUANTIDADE_PC_SAIDA_PRODUTO, Y.QUANTIDADE_CABECA_ENTRADA ",
        "          FROM (SELECT I.FATOR_RASTREABILIDADE_DESOSSA FATOR, ",
        // G: other products of the group, each by its own item's factor.
        "                       NVL((SELECT SUM(CASE WHEN NVL(II.FATOR_RASTREABILIDADE_DESOSSA,1) = 0 ",
        "                                            THEN L.QUANTIDADE ",
        "                                            ELSE L.QUANTIDADE / NVL(II.FATOR_RASTREABILIDADE_DESOSSA,1) END) ",
        "                              FROM TALVO_PCP.LOTE_ENTRADA L, TALVO_VEN.PRODUTO PR, ",
        "                                   TALVO_PCP.ITEM_TABELA_PCP II ",
        "                             WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP ",
        "                               AND PR.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO ",
        "                               AND PR.ID_GRUPO = P.ID_GRUPO ",
        "                               AND PR.CODIGO_PRODUTO <> P.CODIGO_PRODUTO ",
        "                               AND II.ID_TABELA_PCP = L.ID_TABELA_PCP ",
        "                               AND II.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO ",
        "                               AND II.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP), 0) SAIDA_GRUPO, ",
        // Composition: the busiest product of the composition groups, plus
        // the products the group's composition lists.
        "                       NVL((SELECT MAX(S.QUANTIDADE) ",
        "                              FROM (SELECT SUM(L.QUANTIDADE) QUANTIDADE ",
        "                                      FROM TALVO_PCP.LOTE_ENTRADA L, TALVO_VEN.PRODUTO PR, ",
        "                                           TALVO_PCP.FAMILIA_COMPOSICAO_PRODUTO F ",
        "                                     WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP ",
        "                                       AND PR.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO ",
        "                                       AND F.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO ",
        "                                       AND F.ID_GRUPO = PR.ID_GRUPO ",
        "                                     GROUP BY PR.SEQUENCIAL_PRODUTO) S), 0) + ",
        "                       NVL((SELECT SUM(L.QUANTIDADE) ",
        "                              FROM TALVO_PCP.LOTE_ENTRADA L ",
        "                             WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP ",
        "                               AND EXISTS (SELECT 1 FROM TALVO_PCP.FAMILIA_COMPOSICAO_PRODUTO F ",
        "                                            WHERE F.ID_GRUPO = P.ID_GRUPO ",
        "                                              AND F.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO)), 0) ",
        "                         QUANTIDADE_PC_COMPOSICAO, ",
        "                       NVL((SELECT SUM(L.QUANTIDADE) FROM TALVO_PCP.LOTE_ENTRADA L ",
        "                             WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP ",
        "                               AND L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO), 0) QUANTIDADE_PC_SAIDA_PRODUTO, ",
        // Heads that entered: deboning weighings of the order, and carcasses
        // slaughtered for it that the item's destination accepts or, for an
        // item without a sales order, once per home-market destination.
        "                       NVL((SELECT COUNT(1) ",
        "                              FROM TALVO_PEC.PESAGEM_DESOSSA PD, TALVO_PCP.ORDEM_PRODUCAO OP, ",
        "                                   TALVO_PCP.TABELA_PCP T, TALVO_PCP.LINHA_PRODUCAO LP ",
        "                             WHERE PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO ",
        "                               AND OP.ID_TABELA_PCP = T.ID_TABELA_PCP ",
        "                               AND T.ID_TABELA_PCP = I.ID_TABELA_PCP ",
        "                               AND LP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO ",
        "                               AND LP.TIPO_PROCESSO = 'D') + ",
        "                           (SELECT COUNT(1) ",
        "                              FROM TALVO_PEC.CARCACA_PESAGEM C, TALVO_PEC.LOTE_ABATE L, ",
        "                                   TALVO_PEC.ORDEM_COMPRA_GADO O, TALVO_PEC.REGISTRO_ABATE R, ",
        "                                   TALVO_PCP.TABELA_PCP T, TALVO_PCP.LINHA_PRODUCAO LP, ",
        "                                   TALVO_PCP.ITEM_TABELA_PCP IT, TALVO_PEC.DESTINO_ABATE DA ",
        "                             WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE ",
        "                               AND L.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO ",
        "                               AND T.ID_TABELA_PCP = I.ID_TABELA_PCP ",
        "                               AND O.DATA_ABATE = T.DATA_PROGRAMACAO ",
        "                               AND O.CODIGO_EMPRESA = T.CODIGO_EMPRESA ",
        "                               AND R.ID_LOTE_ABATE = L.ID_LOTE_ABATE ",
        "                               AND R.ID_CARCACA_PESAGEM = C.ID_CARCACA_PESAGEM ",
        "                               AND LP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO ",
        "                               AND LP.TIPO_PROCESSO = 'M' ",
        "                               AND IT.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP ",
        "                               AND (EXISTS (SELECT 1 FROM TALVO_VEN.ORDEM_VENDA OV ",
        "                                             WHERE OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA ",
        "                                               AND OV.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE ",
        "                                               AND ((DA.MODELO_RASTREABILIDADE = 'N' ",
        "                                                     AND R.RESULTADO_CLASSIFICACAO IN ('EX', 'NR')) ",
        "                                                 OR (DA.MODELO_RASTREABILIDADE IN ('S','B') ",
        "                                                     AND R.RESULTADO_CLASSIFICACAO = 'EX'))) ",
        "                                 OR (IT.ID_ORDEM_VENDA IS NULL ",
        "                                     AND DA.MERCADO_INTERNO = 1 ",
        "                                     AND DA.TIPO_DESTINO = 'D'))), 0) QUANTIDADE_CABECA_ENTRADA ",
        "                  FROM TALVO_PCP.ITEM_TABELA_PCP I, TALVO_VEN.PRODUTO P ",
        "                 WHERE I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP ",
        "                   AND I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO ",
        "                   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO) Y) X ",
    };
    for (const char *linha : linhas)
        q.addLine(QString::fromUtf8(linha));
}

void MontarConsultaSaldoRetorno(db::Query &q)
{
    const char *linhas[] = {
        "SELECT /*PRG #8214*/ OP.ID_ORDEM_PRODUCAO, ",
        "       E.PESO_ENTRADA, ",
        "       E.PESO_ENTRADA - NVL(SUM(EDR.PESO_RETORNO),0) SALDO_RETORNO ",
        "  FROM TALVO_PCP.ORDEM_PRODUCAO OP ",
        "  JOIN TALVO_PCP.TABELA_PCP T ",
        "    ON T.ID_TABELA_PCP = OP.ID_TABELA_PCP ",
        " CROSS JOIN LATERAL ",
        "       (SELECT NVL(SUM(PD.PESO),0) PESO_ENTRADA ",
        "          FROM TALVO_PEC.PESAGEM_DESOSSA PD, ",
        "               TALVO_VEN.PRODUTO P, ",
        "               TALVO_PCP.PARAMETROS_PRODUTO_RETORNO PPR, ",
        "               TALVO_PCP.PARAMETROS PR ",
        "         WHERE PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO ",
        "           AND P.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO ",
        "           AND P.TIPO_PECA = PPR.TIPO_PECA_RETORNO ",
        "           AND PPR.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO ",
        "           AND PR.ID_PARAMETROS = PPR.ID_PARAMETROS ",
        "           AND PR.CODIGO_EMPRESA = T.CODIGO_EMPRESA) E ",
        "  LEFT JOIN TALVO_PEC.ENTRADA_DESOSSA_RETORNO EDR ",
        "    ON EDR.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO ",
        " WHERE OP.ID_TABELA_PCP = :ID_TABELA_PCP ",
        " GROUP BY OP.ID_ORDEM_PRODUCAO, ",
        "          E.PESO_ENTRADA ",
        " ORDER BY SALDO_RETORNO DESC ",
    };
    for (const char *linha : linhas)
        q.addLine(QString::fromUtf8(linha));
}
