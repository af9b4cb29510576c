/*
 * Runs label requests through TGeraEtiquetaTesteira against a small plant database and checks
 * which rule refuses them and with what message. The LabelValidation constructor loads the plant
 * rows and fills request with a box that passes. A test then changes request, the rows or both,
 * and validate() runs the labels and leaves the operator's messages in recorder. Rows and request
 * share ids and limits, so a change on one side usually needs one on the other.
 */
#include "label_fixture.h"

#include "labels/gera_etiqueta_testeira.h"
#include "labels/processo_etiqueta.h"
#include "platform/format_settings.h"

#include <QDateTime>
#include <functional>

namespace {

// Order 100 of company 1 runs on deboning line 30 and has been started. Its
// item 1000 makes product P-1 (unit count, 1000 programmed, one box of no
// pieces so far) whose material is a raw material of its family, so yield
// is set up. Three weighings of return pieces (product P-2, 10 kg each)
// entered the order: three heads and 30 kg of return balance. Received item
// 500 has 100 kg received and none produced. Lot 7 exists, the product is
// described in language 1 and its warehouse allows 5 days ahead.
const char *const Plant =
    "insert into talvo_pcp.linha_producao (id_linha_producao, codigo_empresa, tipo_processo) values (30, 1, 'D');"
    "insert into talvo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, data_programacao, situacao) values (100, 1, 30, date '2024-05-13', 'A');"
    "insert into talvo_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, data_inicio, situacao) values (1, 100, sysdate(), 'A');"
    "insert into talvo_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa) values (110, 100, 1);"
    "insert into talvo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, quantidade_produzida, quantidade_produzir, tolerancia, fator_rastreabilidade_desossa) values (1000, 100, 1, 'A', 0, 1000, 0, 1);"
    "insert into talvo_mat.material (codigo_material, descricao, codigo_almoxarifado) values (5, 'Carne', 10);"
    "insert into talvo_pcp.familia (id_familia, descricao) values (1, 'Bovinos');"
    "insert into talvo_pcp.grupo (id_grupo, descricao, id_familia) values (1, 'Cortes', 1);"
    "insert into talvo_pcp.familia_materia_prima (id_familia_materia_prima, id_familia, codigo_material) values (1, 1, 5);"
    "insert into talvo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_almoxarifado, id_grupo, codigo_material, tipo_peca, codigo_unidade_medida) values (1, 'P-1', 'Picanha', 10, 1, 5, 'C', 'KG'), (2, 'P-2', 'Retalho', 10, 2, 6, 'R', 'KG');"
    "insert into talvo_pcp.parametro_lote (id_parametro_lote, numero_lote) values (1, 7);"
    "insert into talvo_ven.produto_pcp (sequencial_produto, id_idioma, descricao) values (1, 1, 'Picanha');"
    "insert into talvo_mat.almoxarifado (codigo_almoxarifado, codigo_empresa) values (10, 1);"
    "insert into talvo_mat.parametro_materiais (codigo_empresa, dias_futuros_estoque) values (1, 5);"
    "insert into talvo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso) values (1, 110, 2, 10), (2, 110, 2, 10), (3, 110, 2, 10);"
    "insert into talvo_pcp.parametros (id_parametros, codigo_empresa) values (1, 1);"
    "insert into talvo_pcp.parametros_produto_retorno (id_parametros_produto_retorno, id_parametros, sequencial_produto, tipo_peca_retorno) values (1, 1, 1, 'R');"
    "insert into talvo_ven.recepcao_produto (id_recepcao_produto, id_ordem_recebimento, data_recepcao) values (1, 40, date '2024-05-01');"
    "insert into talvo_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto, sequencial_produto) values (500, 1, 1);"
    "insert into talvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade, id_rastreio_origem, id_item_recepcao_produto) values (1, 'R', 1, 100, 0, 500, 1);"
    "insert into talvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade, id_tabela_pcp, id_item_tabela_pcp) values (2, 'B', 1, 10, 0, 100, 1000);";

class LabelValidation : public LabelTest {
protected:
    LabelValidation()
    {
        // The rows use fixed ids, so these tables are emptied before the inserts to keep them from
        // clashing with rows already there.
        fixture.exec(QStringLiteral(
            "truncate talvo_pcp.tabela_pcp, talvo_pcp.historico_horas_tabela_pcp, talvo_pcp.ordem_producao, "
            "talvo_pcp.item_tabela_pcp, talvo_pcp.familia, talvo_pcp.grupo, talvo_pcp.familia_materia_prima, "
            "talvo_pcp.parametro_lote, talvo_ven.produto_pcp, talvo_mat.almoxarifado, talvo_mat.parametro_materiais, "
            "talvo_pec.pesagem_desossa, talvo_pcp.parametros, talvo_pcp.parametros_produto_retorno, "
            "talvo_ven.recepcao_produto, talvo_pcp.recepcao_item_rastreado, talvo_pec.entrada_desossa_retorno"));
        fixture.exec(QString::fromUtf8(Plant));
        // Midnight today, so that whole days can be added to it. The stock rule allows 5 days
        // ahead: production today passes, while hoje + 6 is refused with hoje + 5 named as the
        // latest date.
        hoje = QDateTime(QDate::currentDate(), QTime(0, 0));
        request.validaTesteira = true;
        request.numeroCaixa = QStringLiteral("ISENTO");
        request.qtdEtiquetas = 1;
        // Measures the pieces against what entered the order. The 2 pieces asked for below fit the
        // 3 that remain; 4 would be refused with "3" as the possible quantity.
        request.validaPcPrdRastreabilidade = true;
        request.codigoProduto = QStringLiteral("P-1");
        request.sequencialProduto = 1;
        request.idItemTabelaPcp = 1000;
        request.idTabelaPcp = 100;
        request.numeroLote = 7;
        request.idLinhaProducao = 30;
        request.qtdPC = 2;
        request.origemProcessoLinha = QStringLiteral("D");
        request.validaTara = true;
        request.tara = 0.5;
        request.validaPeso = true;
        // Equal to pesoMaximo, so the good box also shows that the upper weight limit is
        // inclusive. In the same way qtdPC is 2, exactly the minimum number of pieces.
        request.pesoLiquido = 10;
        request.validaQtdMinima = true;
        request.qtdPcMinima = 2;
        request.validaQtdMaxima = true;
        request.qtdPcMaxima = 5;
        request.OrdemProducaoGenerica = true;
        request.unidadeMedidaProduto = QStringLiteral("U");
        request.validaIdiomaProduto = true;
        // The plant describes product 1 in language 1 alone, so another id here trips the language
        // rule.
        request.idIdioma = 1;
        request.validaPesoMinimoMaximo = true;
        request.pesoMinimo = 5;
        request.pesoMaximo = 10;
        request.validarDataValidade = true;
        request.dataProducao = hoje;
        request.dataValidade = hoje.addDays(30);
        request.utilizaRendimento = true;
        request.producao = 1;
        request.idRastreioOrigem = 500;
    }

    void returnLabel()
    {
        // Turns the current request into a return label. Its 20 kg stay within the 30 kg return
        // balance; pesoLiquido is left as it is and is still checked against the weight range.
        request.etiquetaRetornoMateriaPrima = true;
        request.pesoRetornoMateriaPrima = 20;
    }

    // Whether the label was valid (with nothing to print, valid = produced).
    bool validate()
    {
        // Dialogs from an earlier run are dropped, so messages() afterwards holds just those of
        // this run. Tests that call validate() more than once depend on it.
        recorder.dialogs.clear();
        auto processo = TGeraEtiquetaTesteira::CriarEtq(request, false);
        // The result is read after aguardar() has returned, not straight after the object is
        // created.
        processo->aguardar();
        return processo->etiquetasProduzidas();
    }

    // Uses the platform's short date format, so the expected texts follow the same setting as the
    // messages instead of a fixed layout.
    QString date(const QDateTime &d) const { return d.date().toString(platform::shortDateFormat()); }

    QDateTime hoje;
    TEtiqueta request;
};

TEST_F(LabelValidation, EveryRulePassesForAGoodBox)
{
    EXPECT_TRUE(validate());
    EXPECT_TRUE(messages().isEmpty());
    // The return label runs on the same data after the ordinary box, so producing that box must
    // not stop it from passing.
    returnLabel();
    EXPECT_TRUE(validate());
    EXPECT_TRUE(messages().isEmpty());
}

// One row per rule: what breaks it, and the one message the operator sees
// with the error sound. Each row starts again from the good box.
TEST_F(LabelValidation, EachRuleFailsWithItsOwnMessage)
{
    // %1 is the quantity asked for and %2 what is still possible. When the item has no row, %2 is
    // expected to be empty rather than 0.
    const QString rastreabilidade =
        QStringLiteral("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (%1) ultrapassou a "
                       "quantidade restante possível(%2) em Relação a Matéria Prima que Entrou na Produção!");
    // The number in rule names the rule, so rows with the same number break one rule in different
    // ways. A row has to leave the other rules satisfied or switched off, since its message is
    // compared with the whole list of messages.
    const struct {
        const char *rule;
        std::function<void(TEtiqueta &, testsupport::Connection &)> breakIt;
        QString message;
    } cases[] = {
        {"1 traceable pieces", [](TEtiqueta &r, auto &) { r.qtdPC = 4; }, rastreabilidade.arg(4).arg(QStringLiteral("3"))},
        {"1 return labels count their labels",
         [](TEtiqueta &r, auto &) {
             // A return label counts by labels and not by pieces: qtdPC stays 2, and the 4 in the
             // message comes from qtdEtiquetas. Although four labels are asked for, one message is
             // expected, because a failed return label ends the run.
             r.etiquetaRetornoMateriaPrima = true;
             r.pesoRetornoMateriaPrima = 20;
             r.qtdEtiquetas = 4;
         },
         rastreabilidade.arg(4).arg(QStringLiteral("3"))},
        {"1 no row for the item", [](TEtiqueta &r, auto &) { r.idItemTabelaPcp = 999; },
         rastreabilidade.arg(2).arg(QString())},
        {"2 plant code on a T line",
         [](TEtiqueta &r, auto &) {
             r.origemProcessoLinha = QStringLiteral("T");
             r.imprimeCodigoFabricaCodBar = true;
         },
         QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código "
                        "=> 30")},
        {"3 order", [](TEtiqueta &r, auto &) { r.idTabelaPcp = 101; },
         QStringLiteral("Ordem de Produção não informada!\rÉ necessário Informar!")},
        {"4 lot", [](TEtiqueta &r, auto &) { r.numeroLote = 8; }, QStringLiteral("Informe o Lote!")},
        {"5 product",
         [](TEtiqueta &r, auto &) {
             // A code made of blanks counts as missing. The piece tracing rule is switched off so
             // that it plays no part in this row.
             r.codigoProduto = QStringLiteral(" ");
             r.validaPcPrdRastreabilidade = false;
         },
         QStringLiteral("Informe o Produto!")},
        {"6 pieces",
         [](TEtiqueta &r, auto &) {
             // Zero pieces is also below the minimum of 2, yet just this message is expected and
             // not the one of rule 9.
             r.qtdPC = 0;
             r.validaPcPrdRastreabilidade = false;
         },
         QStringLiteral("Informe a Quantidade de Peças!")},
        {"7 tare", [](TEtiqueta &r, auto &) { r.tara = -0.001; },
         QStringLiteral("Tara inválida, não pode ser negativa!")},
        {"8 weight",
         [](TEtiqueta &r, auto &) {
             // A weight of 0 also lies below pesoMinimo, but it gets its own message and not the
             // range message of rule 14.
             r.pesoLiquido = 0;
         },
         QStringLiteral("Peso inválido!\rPeso 0(zerado)!")},
        {"9 minimum pieces", [](TEtiqueta &r, auto &) { r.qtdPcMinima = 3; },
         QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 3 )")},
        {"10 maximum pieces", [](TEtiqueta &r, auto &) { r.qtdPcMaxima = 1; },
         QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: 1 )")},
        {"11 paused item",
         [](TEtiqueta &, auto &db) { db.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set situacao = 'P'")); },
         QStringLiteral("Item em Pausa!")},
        {"11 finished item",
         [](TEtiqueta &, auto &db) { db.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set situacao = 'C'")); },
         QStringLiteral("Item já concluído!")},
        {"11 manual production",
         [](TEtiqueta &, auto &db) {
             // The item now counts 1 piece produced while its one box in lote_entrada holds 0.
             // That difference is what is refused as manual production.
             db.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set quantidade_produzida = 1"));
         },
         QStringLiteral("Operação não permitida! Já existe lançamento de produção manual para este produto P-1 e OP "
                        "100 !")},
        {"12 return weight over a generic item",
         [](TEtiqueta &r, auto &db) {
             // With 1 programmed, the return weight of 20 goes over the item and is refused. An
             // ordinary box over the same item passes and closes it, as
             // ABoxOverAGenericItemClosesItAndStillPasses shows.
             r.etiquetaRetornoMateriaPrima = true;
             r.pesoRetornoMateriaPrima = 20;
             db.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set quantidade_produzir = 1"));
         },
         QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!")},
        {"13 language", [](TEtiqueta &r, auto &) { r.idIdioma = 2; },
         QStringLiteral("Idioma não cadastrado para o produto selecionado!")},
        {"14 weight range", [](TEtiqueta &r, auto &) { r.pesoMaximo = 9.5; },
         QStringLiteral("Peso inválido!\rDeve estar entre 5,000 Kg e 9,500 Kg")},
        {"15 stock horizon", [](TEtiqueta &r, auto &) { r.dataProducao = r.dataProducao.addDays(6); },
         QStringLiteral("Data de Produção(%1) inválida!!\rA maior data possível setada nos parâmetros de Materiais "
                        "(parâmetro \"Dias Futuro Estoque\") é %2.\rAltere o parâmetro ou modifique a data de "
                        "produção na Ordem de Produção.")
             .arg(date(hoje.addDays(6)), date(hoje.addDays(5)))},
        {"16 expiry", [](TEtiqueta &r, auto &) { r.dataValidade = QDateTime::currentDateTime().addSecs(-60); },
         QStringLiteral("Data de Validade(%1) inválida!!").arg(date(QDateTime::currentDateTime().addSecs(-60)))},
        {"17 order not started",
         [](TEtiqueta &, auto &db) {
             // Giving the open history row an end date leaves the order without a running period,
             // which counts as not started.
             db.exec(QStringLiteral("update talvo_pcp.historico_horas_tabela_pcp set data_fim = sysdate()"));
         },
         QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!")},
        {"18 yield parameter",
         [](TEtiqueta &, auto &db) { db.exec(QStringLiteral("truncate talvo_pcp.familia_materia_prima")); },
         QStringLiteral("Rendimento ativado!!!\rProduto P-1 não possui \"parâmetro de rendimento\" cadastrado.\r"
                        "Processo abortado!")},
        {"19 received balance", [](TEtiqueta &r, auto &) {
             // The weight limit is raised first, otherwise 100.5 kg would already fail the range
             // rule. It then exceeds the 100 kg received for item 500. The 10 kg box in
             // lote_entrada has no id_rastreio_origem, and the message gives 0,00 Kg as produced.
             r.pesoMaximo = 200;
             r.pesoLiquido = 100.5;
         },
         QStringLiteral("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: 100,00 Kg, Quantidade "
                        "Produzida 0,00 Kg. Ordem de Recebimento 40 de 01/05/2024 ID. Rastreio: 500")},
        {"20 return order not started",
         [](TEtiqueta &r, auto &db) {
             // The text is the same as in row 17, but yield is switched off here: a return label
             // needs a started order even without utilizaRendimento.
             r.etiquetaRetornoMateriaPrima = true;
             r.pesoRetornoMateriaPrima = 20;
             r.utilizaRendimento = false;
             db.exec(QStringLiteral("update talvo_pcp.historico_horas_tabela_pcp set data_fim = sysdate()"));
         },
         QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!")},
        {"21 return balance",
         [](TEtiqueta &r, auto &) {
             r.etiquetaRetornoMateriaPrima = true;
             // 35 kg against a balance of 30 kg, so the message names the missing 5,000Kg and not
             // the weight asked for.
             r.pesoRetornoMateriaPrima = 35;
         },
         QStringLiteral("Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que "
                        "exista ao menos 5,000Kg lançados na Entrada da Produção !")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        // request belongs to the fixture and is shared by the rows, so it is copied before breakIt
        // changes it and put back at the end of the loop.
        const TEtiqueta good = request;
        // These are the tables that the rows above alter. A new row that changes another table
        // needs it reset here as well, or the change carries over into the rows after it.
        fixture.exec(QStringLiteral("truncate talvo_pcp.item_tabela_pcp, talvo_pcp.historico_horas_tabela_pcp, "
                                    "talvo_pcp.familia_materia_prima"));
        // Puts back the same values as in Plant, so the two have to be kept in step. It must run
        // before breakIt, which would otherwise have its change overwritten.
        fixture.exec(QStringLiteral(
            "insert into talvo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, "
            "quantidade_produzida, quantidade_produzir, tolerancia, fator_rastreabilidade_desossa) values "
            "(1000, 100, 1, 'A', 0, 1000, 0, 1);"
            "insert into talvo_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, "
            "data_inicio, situacao) values (1, 100, sysdate(), 'A');"
            "insert into talvo_pcp.familia_materia_prima (id_familia_materia_prima, id_familia, codigo_material) "
            "values (1, 1, 5)"));
        c.breakIt(request, fixture);
        EXPECT_FALSE(validate());
        // Compares the full list, so a second message from another rule fails the row just as a
        // wrong text does.
        EXPECT_EQ(messages(), QStringList({c.message}));
        // The expectations above do not stop the test, so the list is checked for being empty
        // before its first entry is read.
        EXPECT_TRUE(!recorder.dialogs.isEmpty() && recorder.dialogs[0].sound);
        request = good;
    }
}

TEST_F(LabelValidation, ABoxOverAGenericItemClosesItAndStillPasses)
{
    // The box carries 2 pieces against 1 programmed. It is accepted all the same, and the item's
    // situacao changes to C.
    fixture.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set quantidade_produzir = 1"));
    EXPECT_TRUE(validate());
    EXPECT_EQ(fixture.scalar(QStringLiteral("select situacao from talvo_pcp.item_tabela_pcp")), QStringLiteral("C"));
    // The next box meets the closed item.
    EXPECT_FALSE(validate());
    EXPECT_EQ(messages(), QStringList({QStringLiteral("Item já concluído!")}));
}

TEST_F(LabelValidation, LineKindAndOperationDecideWhichRulesRun)
{
    // T lines and reprocessing skip the order and item checks.
    request.numeroLote = 8;
    // Lot 8 does not exist and fails on a D line, as row 4 shows, so passing here means that the
    // lot was not checked.
    request.origemProcessoLinha = QStringLiteral("T");
    EXPECT_TRUE(validate());
    // The line goes back to D so that the operation code alone accounts for the next pass.
    request.origemProcessoLinha = QStringLiteral("D");
    request.operacaoProcessoTela = QStringLiteral("RP");
    EXPECT_TRUE(validate());
    // Reprocessing still needs the order started, a return to stock not.
    fixture.exec(QStringLiteral("update talvo_pcp.historico_horas_tabela_pcp set data_fim = sysdate()"));
    EXPECT_FALSE(validate());
    // Nothing else changes between the two runs: the order is still ended and the lot still
    // unknown, so the different outcome comes from RE alone.
    request.operacaoProcessoTela = QStringLiteral("RE");
    EXPECT_TRUE(validate());
}

TEST_F(LabelValidation, ReturnBalanceIsCheckedEvenAfterAnotherFailure)
{
    returnLabel();
    // Breaks two rules at once: 35 kg is over the 30 kg balance, and the net weight of 10 is over
    // the new maximum of 9. The range message has to come first.
    request.pesoRetornoMateriaPrima = 35;
    request.pesoMaximo = 9;
    EXPECT_FALSE(validate());
    EXPECT_EQ(messages(),
              QStringList({QStringLiteral("Peso inválido!\rDeve estar entre 5,000 Kg e 9,000 Kg"),
                           QStringLiteral("Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação "
                                          "é necessário que exista ao menos 5,000Kg lançados na Entrada da Produção !")}));
}

// An invalid ordinary label is only skipped; an invalid return label ends the
// run, so no further return label is produced.
TEST_F(LabelValidation, AFailedReturnLabelEndsTheRun)
{
    // Each of the 3 labels has 2 pieces against a minimum of 3, so an ordinary run goes on through
    // all of them and gives three messages.
    request.qtdEtiquetas = 3;
    request.qtdPcMinima = 3;
    EXPECT_FALSE(validate());
    EXPECT_EQ(messages().size(), 3);

    // The same 3 labels as returns just fit the 3 traceable pieces, so the minimum rule is still
    // the one that fails. It now does so once, because the run stops at the first label.
    returnLabel();
    EXPECT_FALSE(validate());
    EXPECT_EQ(messages().size(), 1);
}

} // namespace
