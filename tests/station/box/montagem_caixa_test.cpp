/*
 * Checks how a box goes from its production order to its label request. resolverOrdem fills the
 * shared caixa from the database, CalcularPeso takes the tares off pesoBruto and sets the net
 * weight or an error in vERRO, and PedidoEtiquetaCaixa turns the result into a TEtiqueta. The
 * tests keep that order and change the item and product rows before resolving, because caixa holds
 * the values read at that moment. Company parameters are held in execucao and are read again with
 * AbrirParametros after a change.
 */
#include "../cadastro_caixa.h"

#include "station/box/montagem_caixa.h"
#include "station/box/pedido_etiqueta.h"
#include "station/box/mensagens_erro.h"
#include "support/dialog_recorder.h"

namespace {

// Gives the shared fixture a suite name of its own and adds no state.
class MontagemCaixa : public CaixaTeste {};

// With no dates on the item, production and label date are the current day. Once they are set, the
// label date 3 May 2024 plus 90 days of validity gives 1 August, and p_data follows the production
// date.
TEST_F(MontagemCaixa, ItemDatesWinOverTheProductionDay)
{
    resolverOrdem();
    // Asks the server for today, so a difference between its clock and the test's does not matter.
    const QDate hoje = valor(QStringLiteral("select trunc(sysdate())")).toDateTime().date();
    EXPECT_EQ(caixa.data_producao.toDateTime(), QDateTime(hoje, QTime(0, 0)));
    EXPECT_EQ(caixa.data_impressa.toDateTime(), QDateTime(hoje, QTime(0, 0)));
    EXPECT_EQ(caixa.p_data, QDateTime(hoje, QTime(0, 0)));
    EXPECT_EQ(caixa.tipo_movimento, QStringLiteral("1"));

    db.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set data_producao = timestamp '2024-05-02 00:00:00',"
                           " data_etiqueta = timestamp '2024-05-03 00:00:00',"
                           " data_abate = timestamp '2024-04-30 00:00:00' where id_item_tabela_pcp = 7100101"));
    resolverOrdem();
    EXPECT_EQ(caixa.data_producao.toDateTime(), QDateTime(QDate(2024, 5, 2), QTime(0, 0)));
    EXPECT_EQ(caixa.p_data, QDateTime(QDate(2024, 5, 2), QTime(0, 0)));
    EXPECT_EQ(caixa.data_impressa.toDateTime(), QDateTime(QDate(2024, 5, 3), QTime(0, 0)));
    EXPECT_EQ(caixa.data_abate.toDateTime(), QDateTime(QDate(2024, 4, 30), QTime(0, 0)));
    // Validity counts from the label date of the item.
    EXPECT_EQ(caixa.data_Validade.toDateTime(), QDateTime(QDate(2024, 8, 1), QTime(0, 0)));
}

TEST_F(MontagemCaixa, PlasticLinerIsWeighedWithTheBoxAndLeftInTheLabelTare)
{
    db.exec(QStringLiteral(
        "update talvo_ven.embalagem set utiliza_embalagem_plastica = 1, peso_embalagem_plastica = 0.02;"
        "update talvo_pcp.item_tabela_pcp set tara_embalagem = 0.6 where id_item_tabela_pcp = 7100101;"));
    resolverOrdem();
    // 0.12 equals the item's 0.6 plus the 0.02 liner less the 0.5 outer packaging, which is kept
    // in agregada and not taken off the scale weight.
    EXPECT_DOUBLE_EQ(caixa.taras.total, 0.12);
    EXPECT_DOUBLE_EQ(caixa.taras.agregada, 0.5);
    EXPECT_DOUBLE_EQ(caixa.taras.embalagemExterna, 0.5);

    // 20.12 - 0.12 gives 20.0 net. The label's gross is 20.0 + 0.5, with the outer packaging back
    // in, while its tare stays the item's 0.6.
    caixa.pesoBruto = 20.12;
    CalcularPeso(consultas, caixa);
    EXPECT_EQ(caixa.vERRO, QString());
    EXPECT_DOUBLE_EQ(caixa.pesoLiquido, 20.0);
    const TEtiqueta etq = PedidoEtiquetaCaixa(execucao, consultas, estadoExecucao, caixa, 1, QStringLiteral("00000001007"));
    EXPECT_DOUBLE_EQ(etq.pesoLiquido, 20.0);
    EXPECT_DOUBLE_EQ(etq.pesoBruto, 20.5);
    EXPECT_DOUBLE_EQ(etq.tara, 0.6);
}

TEST_F(MontagemCaixa, CarcassTrolleyAndHookTaresFallBackToTheCompany)
{
    // A trolley tare of 0 on the product counts as not given, so the fallback of 1.2 applies; the
    // hook tare 0.3 is the product's own.
    db.exec(QStringLiteral("update talvo_ven.produto set tipo_classificacao = 'CCO', tara_carretilha = 0,"
                           " utiliza_gancheira = 1, tara_gancheira = 0.3 where sequencial_produto = 7101"));
    resolverOrdem();
    EXPECT_DOUBLE_EQ(caixa.taras.carretilha, 1.2);
    EXPECT_DOUBLE_EQ(caixa.taras.gancheira, 0.3);
    // The box tare of the product (0.5) plus trolley and hook.
    EXPECT_DOUBLE_EQ(caixa.taras.total, 2.0);
    caixa.pesoBruto = 22;
    CalcularPeso(consultas, caixa);
    // The label's tare is the box's 0.5 alone: trolley and hook are taken off the weight but are
    // not part of it.
    EXPECT_DOUBLE_EQ(PedidoEtiquetaCaixa(execucao, consultas, estadoExecucao, caixa, 1, QStringLiteral("1")).tara, 0.5);
}

TEST_F(MontagemCaixa, StandardWeightReplacesANetWeightWithinItsRange)
{
    // A packaging weight of 0 makes net equal to gross, so the cases are net weights. The range is
    // 10 - 0.3 = 9.7 to 10 + 0.5 = 10.5, both ends accepted.
    db.exec(QStringLiteral("update talvo_ven.produto set permite_peso_padrao = 1, tipo_peso_padrao = 'V',"
                           " peso_liquido = 10, variacao_peso_padrao_minimo = 0.3, variacao_peso_padrao_maximo = 0.5"
                           " where sequencial_produto = 7101;"
                           "update talvo_ven.embalagem set peso = 0"));
    const struct {
        double liquido;
        bool aceito;
    } casos[] = {{9.7, true}, {9.69, false}, {10.5, true}, {10.501, false}, {40, false}};
    for (const auto &caso : casos) {
        // Resolved anew for each case, as CalcularPeso writes its error and net weight into the
        // same caixa.
        resolverOrdem();
        caixa.pesoBruto = caso.liquido;
        CalcularPeso(consultas, caixa);
        EXPECT_EQ(caixa.vERRO, caso.aceito ? QString() : mensagens_erro::ERROR_0015) << caso.liquido;
        // An accepted box gets the standard 10 kg and a refused one keeps its own weight;
        // vPesoPadraoReal holds the measured weight in both cases.
        EXPECT_DOUBLE_EQ(caixa.pesoLiquido, caso.aceito ? 10 : caso.liquido) << caso.liquido;
        EXPECT_DOUBLE_EQ(caixa.vPesoPadraoReal, caso.liquido) << caso.liquido;
    }
}

TEST_F(MontagemCaixa, WeightLimitsAreInclusive)
{
    // Gross 20 kg: limits 14 and 34; a 0.5 kg box comes off first.
    const struct {
        // 14.5 - 0.5 = 14 still passes and 14.499 is a gram short; 34.5 - 0.5 = 34 passes and one
        // gram more is refused.
        double bruto;
        QString erro;
    } casos[] = {{14.5, QString()},
                 {14.499, mensagens_erro::ERROR_0008},
                 {34.5, QString()},
                 {34.501, mensagens_erro::ERROR_0009}};
    for (const auto &caso : casos) {
        resolverOrdem();
        caixa.pesoBruto = caso.bruto;
        CalcularPeso(consultas, caixa);
        EXPECT_EQ(caixa.vERRO, caso.erro) << caso.bruto;
    }
}

TEST_F(MontagemCaixa, BoxNumberOfTheLine)
{
    // Without a format the number is the sequence value in 8 digits and the factory code in 3:
    // 4521 and 7 give 00004521007. With "000000" and imprime_empresa 0 it is 004521. A factory
    // code that is not a number, A1, gives an empty string.
    const struct {
        const char *formato;
        int imprimeEmpresa;
        const char *fabrica;
        const char *numero;
    } casos[] = {
        {nullptr, 1, "7", "00004521007"},
        {"000000", 0, "7", "004521"},
        {nullptr, 1, "A1", ""},
    };
    for (const auto &caso : casos) {
        // setval to 4520 makes the next number 4521, so each case starts from the same one.
        db.exec(QStringLiteral("update talvo_pcp.parametro_numero_etiqueta set formato_numero_caixa = %1,"
                               " imprime_empresa = %2 where codigo_empresa = 71;"
                               "update talvo_pcp.linha_producao set codigo_fabrica = '%3' where id_linha_producao = 711;"
                               "select setval('talvo_pcp.sq_numero_caixa', 4520)")
                    .arg(caso.formato ? QStringLiteral("'%1'").arg(QString::fromLatin1(caso.formato))
                                      : QStringLiteral("null"))
                    .arg(caso.imprimeEmpresa)
                    .arg(QString::fromLatin1(caso.fabrica)));
        EXPECT_EQ(GerarNumeroCaixaLinha(711), QString::fromLatin1(caso.numero)) << caso.fabrica;
    }
}

TEST_F(MontagemCaixa, LayoutOfTheOrderItemOrOfTheProduct)
{
    db.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set id_layout_exp = 72, id_layout_exp_reprocesso = 73"
                           " where id_item_tabela_pcp = 7100101"));
    resolverOrdem();
    EXPECT_EQ(BuscarLayoutImpressao(execucao, consultas, caixa), 72);

    db.exec(QStringLiteral("update talvo_pcp.parametros set informar_layout_reprocesso = 1 where codigo_empresa = 71"));
    // The parameters are read again because execucao keeps the values it loaded.
    execucao.AbrirParametros(71);
    caixa.Operacao = QStringLiteral("RP");
    EXPECT_EQ(BuscarLayoutImpressao(execucao, consultas, caixa), 73);

    // An order layout row without a layout decides all the same.
    caixa.Operacao = QStringLiteral("E");
    // No resolverOrdem follows: BuscarLayoutImpressao reads the item's row itself, so the change
    // counts at once. 0 means no layout, and the product's 71 is not taken instead.
    db.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set id_layout_exp = null where id_item_tabela_pcp = 7100101"));
    EXPECT_EQ(BuscarLayoutImpressao(execucao, consultas, caixa), 0);

    // A reprocessing line prints the product's layout while it is active.
    caixa.Operacao = QStringLiteral("RE");
    EXPECT_EQ(BuscarLayoutImpressao(execucao, consultas, caixa), 71);
    db.exec(QStringLiteral("update talvo_ven.layout_exp set ativo = 0 where id_layout_exp = 71"));
    EXPECT_EQ(BuscarLayoutImpressao(execucao, consultas, caixa), 0);
}

TEST_F(MontagemCaixa, MovementOfReprocessingAndReclassificationLots)
{
    // The lot's operation decides the kind, and the company's parameters give the movement type:
    // RP takes reprocessamento, 2, and RC takes reclassificacao, 3. When that is null the type is
    // 1, while the kind is still RCL.
    const struct {
        const char *operacao;
        const char *tiposEmpresa;
        const char *especie;
        double tipo;
    } casos[] = {
        {"P", "reprocessamento = 2, reclassificacao = 3", "PRD", 1},
        {"RP", "reprocessamento = 2, reclassificacao = 3", "REP", 2},
        {"RC", "reprocessamento = 2, reclassificacao = 3", "RCL", 3},
        {"RC", "reprocessamento = 2, reclassificacao = null", "RCL", 1},
    };
    db.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set id_parametro_lote = 71 where id_item_tabela_pcp = 7100101"));
    for (const auto &caso : casos) {
        // The lot is replaced in each round, so parameters and order are both loaded again below
        // before the request is built.
        db.exec(QStringLiteral("delete from talvo_pcp.parametro_lote where id_parametro_lote = 71;"
                               "insert into talvo_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote,"
                               " operacao) values (71, 71, 5, '%1');"
                               "update talvo_pcp.parametros set %2 where codigo_empresa = 71")
                    .arg(QString::fromLatin1(caso.operacao), QString::fromLatin1(caso.tiposEmpresa)));
        execucao.AbrirParametros(71);
        resolverOrdem();
        caixa.v_especieMovimento = QStringLiteral("PRD");
        const TEtiqueta etq = PedidoEtiquetaCaixa(execucao, consultas, estadoExecucao, caixa, 1, QStringLiteral("1"));
        EXPECT_EQ(etq.especieMovimento, QString::fromLatin1(caso.especie)) << caso.operacao;
        EXPECT_EQ(etq.tipoMovimento, caso.tipo) << caso.operacao;
        EXPECT_EQ(etq.numeroLote, 5);
    }
}

TEST_F(MontagemCaixa, RequestCarriesTheBox)
{
    db.exec(QStringLiteral(
        "insert into talvo_pec.destino_abate (id_destino_abate, descricao) values (71, 'UE');"
        "insert into talvo_ven.ordem_venda (id_ordem_venda, codigo_empresa, id_destino_abate) values (7101, 71, 71);"
        "update talvo_pcp.item_tabela_pcp set id_ordem_venda = 7101, sexo = 'M', dias_congelamento = 2, id_layout_exp = 72,"
        " data_abate = timestamp '2024-04-30 00:00:00', qtd_minima_pecas = 2, qtd_maxima_pecas = 9"
        " where id_item_tabela_pcp = 7100101"));
    resolverOrdem();
    // 20.5 less the 0.5 kg box gives the 20.0 net expected below.
    caixa.pesoBruto = 20.5;
    CalcularPeso(consultas, caixa);
    const TEtiqueta etq = PedidoEtiquetaCaixa(execucao, consultas, estadoExecucao, caixa, 1, QStringLiteral("00004521007"));

    EXPECT_FALSE(etq.geraLoteEntrada);
    EXPECT_TRUE(etq.imprimeTesteira);
    EXPECT_EQ(etq.qtdEtiquetas, 1);
    EXPECT_EQ(etq.numeroCaixa, QStringLiteral("00004521007"));
    EXPECT_TRUE(etq.imprimeCodigoFabricaCodBar);
    EXPECT_EQ(etq.codigoFabricaCodBar, QStringLiteral("7"));
    EXPECT_EQ(etq.dataProducao, caixa.p_data);
    EXPECT_EQ(etq.dataImpressa, caixa.p_data);
    // The standing order has no programming date.
    EXPECT_FALSE(etq.OrdemProducaoGenerica);
    EXPECT_DOUBLE_EQ(etq.pesoLiquido, 20.0);
    EXPECT_EQ(etq.qtdPcMinima, 2);
    EXPECT_EQ(etq.qtdPcMaxima, 9);
    EXPECT_EQ(etq.unidadeMedidaProduto, QStringLiteral("P"));
    EXPECT_EQ(etq.idLayoutImpressao, 72);
    EXPECT_DOUBLE_EQ(etq.pesoMinimo, 14);
    EXPECT_DOUBLE_EQ(etq.pesoMaximo, 34);
    // The item has no label date, so the 90 days of validity count from the production day; the
    // freezing date is the same day plus dias_congelamento, 2.
    EXPECT_EQ(etq.dataValidade, caixa.p_data.addDays(90));
    EXPECT_EQ(etq.dataAbate.toDateTime(), QDateTime(QDate(2024, 4, 30), QTime(0, 0)));
    EXPECT_EQ(etq.dataCongelamento.toDateTime(), caixa.p_data.addDays(2));
    EXPECT_EQ(etq.sexo.toString(), QStringLiteral("M"));
    EXPECT_EQ(etq.idOrdemVenda.toDouble(), 7101);
    EXPECT_EQ(etq.idTabelaPcp.toDouble(), 71001);
    EXPECT_EQ(etq.idItemTabelaPcp.toDouble(), 7100101);
    // An invalid QVariant is null too, so both are asked: the customer has to be an explicit null,
    // not an unset value.
    EXPECT_TRUE(etq.codigoCliente.isNull() && etq.codigoCliente.isValid());
    EXPECT_EQ(etq.sequencialProduto, 7101);
    EXPECT_EQ(etq.codigoProduto, QStringLiteral("7101"));
    EXPECT_EQ(etq.idLinhaProducao, 711);
    EXPECT_EQ(etq.nomeTerminal, QStringLiteral("ESTACAO-CAIXA"));
    EXPECT_EQ(etq.idIdioma.toDouble(), 1);
}

TEST_F(MontagemCaixa, BoxWithoutValidityEndsWithAPrintingError)
{
    // Without dias_validade no validity date can be worked out, and the label step has to report
    // that in vERRO.
    db.exec(QStringLiteral("update talvo_ven.produto set dias_validade = null where sequencial_produto = 7101"));
    resolverOrdem();
    // Filled by hand to stand for a box already recorded, since this test calls the label step
    // alone.
    caixa.FNumeroCaixa = QStringLiteral("0000071001");
    caixa.FRetorno = QStringLiteral("000007101000007100111005 20500g");
    caixa.vIdLoteEntrada = 987654;
    GerarEtiqueta(execucao, consultas, estadoExecucao, caixa, 1, QStringLiteral("00004521007"));

    EXPECT_EQ(caixa.vERRO, mensagens_erro::ERROR_9992);
    // The box's one ERROR_9992 row is the cycle's refusal row (see
    // impressora_falha_test.cpp), not a second one written here.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from talvo_pcp.producao_automatica where id_linha_producao = 711 and mensagem_erro = '%1'")
                            .arg(mensagens_erro::ERROR_9992)),
              QStringLiteral("0"));
}

TEST_F(MontagemCaixa, BoxWhoseLabelIsNotPrintedEndsWithAPrintingError)
{
    // The item prints with layout 72, a field-by-field layout that is
    // inactive: the generator shows its two messages, and the recorded box
    // still ends as a print failure, whose one row the cycle's refusal step
    // writes.
    DialogRecorder recorder;
    db.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set id_layout_exp = 72 where id_item_tabela_pcp = 7100101;"
                           "update talvo_ven.layout_exp set ativo = 0 where id_layout_exp = 72"));
    resolverOrdem();
    caixa.FNumeroCaixa = QStringLiteral("0000071001");
    caixa.FRetorno = QStringLiteral("000007101000007100111005 20500g");
    // An entry lot id of its own lets the count below look at this box alone.
    caixa.vIdLoteEntrada = 987655;
    GerarEtiqueta(execucao, consultas, estadoExecucao, caixa, 1, QStringLiteral("00004521008"));

    EXPECT_EQ(caixa.vERRO, mensagens_erro::ERROR_9992);
    ASSERT_EQ(recorder.dialogs.size(), 2);
    EXPECT_EQ(recorder.dialogs[0].text,
              QStringLiteral("O Layout Informado(72) encontra-se inativo! Por favor, verifique!"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from talvo_pcp.producao_automatica where id_lote_entrada = "
                                       "987655 and mensagem_erro = '%1'")
                            .arg(mensagens_erro::ERROR_9992)),
              QStringLiteral("0"));
}

} // namespace
