/*
 * Checks against a test database how a box finds its production order and item, which values it
 * takes from them, and when the item is closed. Apart from the date case, each test changes table
 * rows with SQL, has the box looked up, and then reads the outcome from caixa, estadoExecucao, the
 * rows of Q_OrdemProducao or the item's row. The SQL has to run before the lookup it is meant to
 * influence. Several tests look up more than one box with the same objects, so they also show that
 * a later lookup replaces the results of the earlier one.
 */
#include "../cadastro_caixa.h"

#include "station/box/datas_caixa.h"
#include "station/box/ordem_producao.h"
#include "station/box/mensagens_erro.h"

namespace {

// The start hour is inclusive: with a day beginning at 06:00, 05:59 still counts for the previous
// date and 06:00 already for the current one. An empty start hour leaves the calendar date as it
// is, even at 00:01.
TEST(DiaProducao, StartsAtTheHourTheDayBegins)
{
    // The day after 29 February of a leap year, so that going back one day has to cross a month
    // boundary.
    const QDate hoje(2024, 3, 1);
    const struct {
        const char *inicio;
        const char *agora;
        QDate dia;
    } casos[] = {
        {"06:00", "05:59", QDate(2024, 2, 29)},
        {"06:00", "06:00", hoje},
        {"06:00", "23:59", hoje},
        {"", "00:01", hoje},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(DiaProducao(QString::fromLatin1(caso.inicio), QString::fromLatin1(caso.agora), hoje), caso.dia)
            << caso.inicio << " " << caso.agora;
}

// Adds nothing to CaixaTeste; it only gives these tests a suite name of their own.
class OrdemProducao : public CaixaTeste {};

// The order of the list and the choice of the item are separate: 71001 heads the list, yet the
// item comes from 71002.
TEST_F(OrdemProducao, DefaultPathListsEveryOrderOfTheDefaultQuery)
{
    // The second order for product 7101 is scheduled for today with priority 0, the lower value
    // that has to win the item.
    db.exec(QStringLiteral(
        "insert into talvo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, id_linha_producao,"
        "  data_programacao, prioridade) values (71002, 71, 'Do dia', 711, current_date, 0);"
        "insert into talvo_pcp.item_tabela_pcp (id_tabela_pcp, id_item_tabela_pcp, sequencial_produto)"
        "  values (71002, 7100201, 7101);"));
    prepararCaixa(QStringLiteral("7101"));
    BuscarOrdemProducao(execucao, consultas, estadoExecucao, caixa, QStringLiteral("7101"));

    EXPECT_EQ(ordensDaLista(), QStringList({QStringLiteral("71001"), QStringLiteral("71002")}));
    // The standing order comes first and has no programming date.
    EXPECT_EQ(estadoExecucao.generica, 1);
    // A null and an empty QString compare equal, so this passes for either form of "no error".
    EXPECT_EQ(caixa.vERRO, QString());
    // Among the listed orders the lower priority value wins the item.
    EXPECT_EQ(consultas.Q_OrdemProducao.fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger(), 71002);
    // 7100201 is the item inserted above, so order and item must come from the same pair and not
    // be mixed with those of 71001.
    EXPECT_EQ(consultas.Q_OrdemProducao.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger(), 7100201);
}

TEST_F(OrdemProducao, LineOfProcessIUsesThePriorityQuery)
{
    db.exec(QStringLiteral(
        "update talvo_pcp.tabela_pcp set id_linha_producao = 712 where id_tabela_pcp = 71001;"
        "insert into talvo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, id_linha_producao,"
        "  data_programacao, prioridade) values (71002, 71, 'Urgente', 712, current_date, 0);"
        "insert into talvo_pcp.item_tabela_pcp (id_tabela_pcp, id_item_tabela_pcp, sequencial_produto)"
        "  values (71002, 7100201, 7101);"));
    linha(712);
    prepararCaixa(QStringLiteral("7101"));
    BuscarOrdemProducao(execucao, consultas, estadoExecucao, caixa, QStringLiteral("7101"));

    EXPECT_EQ(ordensDaLista(), QStringList({QStringLiteral("71001"), QStringLiteral("71002")}));
    // The default path would have taken the standing order's flag (1).
    EXPECT_EQ(estadoExecucao.generica, 0);
    EXPECT_EQ(consultas.Q_OrdemProducao.fieldByName(QStringLiteral("ID_TABELA_PCP")).asInteger(), 71002);
}

// The code arrives with two trailing blanks, both in the prepared box and in the argument, and
// must still find order 71001.
TEST_F(OrdemProducao, PriorityRetryTrimsTheProductCode)
{
    db.exec(QStringLiteral("update talvo_pcp.tabela_pcp set id_linha_producao = 712 where id_tabela_pcp = 71001"));
    linha(712);
    prepararCaixa(QStringLiteral("7101  "));
    // A value the lookup does not leave behind, so the 1 expected below must have been written by
    // this call and cannot be left over.
    estadoExecucao.generica = -1;
    BuscarOrdemProducao(execucao, consultas, estadoExecucao, caixa, QStringLiteral("7101  "));

    EXPECT_EQ(ordensDaLista(), QStringList({QStringLiteral("71001")}));
    EXPECT_EQ(estadoExecucao.generica, 1);
}

// The listed orders are 71000 and 71001. The first row must carry item 7100101 in both passes; the
// second row has an item only when permite_selecionar_op is 1 and is null when it is 0.
TEST_F(OrdemProducao, FirstRowCarriesTheChosenItemAndOthersOnlyWhenTheLineLetsPick)
{
    // Two orders of equal priority with an item of the product each.
    db.exec(QStringLiteral(
        "insert into talvo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, id_linha_producao,"
        "  data_programacao, prioridade) values (71000, 71, 'Mesma prioridade', 711, current_date, 1);"
        "insert into talvo_pcp.item_tabela_pcp (id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,"
        "  prioridade_producao) values (71000, 7100001, 7101, 2);"));
    for (const int permite : {0, 1}) {
        db.exec(QStringLiteral("update talvo_pcp.linha_producao set permite_selecionar_op = %1"
                               " where id_linha_producao = 711").arg(permite));
        prepararCaixa(QStringLiteral("7101"));
        BuscarOrdemProducao(execucao, consultas, estadoExecucao, caixa, QStringLiteral("7101"));
        db::Query &ordens = consultas.Q_OrdemProducao;
        // Stops the test here if a row is missing, since the checks below step to the second row.
        ASSERT_EQ(ordens.recordCount(), 2);
        EXPECT_EQ(ordens.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger(), 7100101) << permite;
        ordens.next();
        EXPECT_EQ(ordens.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).isNull(), permite == 0) << permite;
    }
}

// Two different refusals: a product without an order gives ERROR_0006, while an order that is
// found but whose item is closed gives ERROR_0016.
TEST_F(OrdemProducao, BoxWithoutOrderOrWithAClosedItemIsRefused)
{
    prepararCaixa(QStringLiteral("9999"));
    CarregarDetalhesProduto(execucao, consultas, estadoExecucao, caixa, QStringLiteral("9999"));
    EXPECT_EQ(caixa.vERRO, mensagens_erro::ERROR_0006);

    // A reprocessing line keeps the previous box's order, even once its item
    // has been closed meanwhile.
    resolverOrdem();
    // The item is closed only after an order has been resolved, because the reprocessing box needs
    // an earlier order to keep.
    db.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set situacao = 'C' where id_item_tabela_pcp = 7100101"));
    prepararCaixa(QStringLiteral("7101"));
    caixa.Operacao = QStringLiteral("RE");
    CarregarDetalhesProduto(execucao, consultas, estadoExecucao, caixa, QStringLiteral("7101"));
    EXPECT_EQ(caixa.vERRO, mensagens_erro::ERROR_0016);
}

// Zero limits on the item do not mean a range of 0 to 0: the box then gets 14 to 34. Limits of 15
// and 25 on the item replace these values.
TEST_F(OrdemProducao, DetailsGiveLimitsValidityAndSex)
{
    const struct {
        const char *item;
        double minimo, maximo;
    } casos[] = {
        {"limite_minimo_peso = 0, limite_maximo_peso = 0", 14, 34},
        {"limite_minimo_peso = 15, limite_maximo_peso = 25", 15, 25},
    };
    for (const auto &caso : casos) {
        db.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set %1, qtd_minima_pecas = 2, qtd_maxima_pecas = 8,"
                               " sexo = 'F', id_processo = 5 where id_item_tabela_pcp = 7100101")
                    .arg(QString::fromLatin1(caso.item)));
        resolverOrdem();
        EXPECT_DOUBLE_EQ(caixa.peso_minimo, caso.minimo);
        EXPECT_DOUBLE_EQ(caixa.peso_maximo, caso.maximo);
    }
    // From here on the checks see the box of the last row; the piece limits, sex and process were
    // set alike in both rows.
    EXPECT_EQ(caixa.numero_op, QStringLiteral("71001"));
    EXPECT_EQ(caixa.FSequencialProduto, QStringLiteral("7101"));
    EXPECT_EQ(caixa.peca_minima, 2);
    EXPECT_EQ(caixa.peca_maxima, 8);
    EXPECT_EQ(caixa.sexo, QStringLiteral("F"));
    EXPECT_EQ(caixa.vIdProcesso, 5);
    EXPECT_EQ(estadoExecucao.idioma_padrao, 1);
    // No validity date on the item: production day + the product's 90 days.
    EXPECT_EQ(caixa.data_Validade.toDateTime(), caixa.p_data.addDays(90));
}

// Both lookups share estadoExecucao, so the second one has to reset the lot fields actively;
// otherwise a box without lot parameters would be handled with 71 and RP from the box before.
TEST_F(OrdemProducao, ItemLotParametersDoNotLeakIntoTheNextBox)
{
    db.exec(QStringLiteral(
        "insert into talvo_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, operacao)"
        "  values (71, 71, 12, 'RP');"
        "update talvo_pcp.item_tabela_pcp set id_parametro_lote = 71 where id_item_tabela_pcp = 7100101;"));
    resolverOrdem();
    EXPECT_EQ(estadoExecucao.parametro_lote, 71);
    EXPECT_EQ(estadoExecucao.operacao_lote, QStringLiteral("RP"));
    EXPECT_EQ(estadoExecucao.numero_lote, QStringLiteral("12"));

    // Without a where clause this clears the lot parameter of every item, whichever one the lookup
    // chooses.
    db.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set id_parametro_lote = null"));
    resolverOrdem();
    EXPECT_EQ(estadoExecucao.parametro_lote, 0);
    EXPECT_EQ(estadoExecucao.operacao_lote, QString());
}

// The destination is reached from the item through its sales order. Control is on only if the
// destination uses it, the line does not disable it and the order's operation is P; the second and
// third rows each break one of these conditions.
TEST_F(OrdemProducao, PieceControlFollowsTheDestinationAndTheLine)
{
    db.exec(QStringLiteral(
        "insert into talvo_pec.destino_abate (id_destino_abate, descricao, utiliza_controle_peca) values (71, 'UE', 1);"
        "insert into talvo_ven.ordem_venda (id_ordem_venda, codigo_empresa, id_destino_abate) values (7101, 71, 71);"
        "update talvo_pcp.tabela_pcp set operacao = 'P' where id_tabela_pcp = 71001;"
        "update talvo_pcp.item_tabela_pcp set id_ordem_venda = 7101 where id_item_tabela_pcp = 7100101;"));
    const struct {
        int desativarLinha;
        const char *operacao;
        bool controle;
    } casos[] = {{0, "P", true}, {1, "P", false}, {0, "R", false}};
    for (const auto &caso : casos) {
        db.exec(QStringLiteral("update talvo_pcp.linha_producao set desativar_controle_pc_produz = %1"
                               " where id_linha_producao = 711;"
                               "update talvo_pcp.tabela_pcp set operacao = '%2' where id_tabela_pcp = 71001")
                    .arg(caso.desativarLinha)
                    .arg(QString::fromLatin1(caso.operacao)));
        // Reopened after the update so that the line's new flag can reach the box; the order is
        // resolved afterwards for the same reason.
        consultas.Q_LinhaProducao.open();
        resolverOrdem();
        EXPECT_EQ(caixa.utilizaControlePC, caso.controle) << caso.desativarLinha << caso.operacao;
    }
}

// Closing depends on the unit: type U counts boxes, type P adds up their weight. An item without a
// planned quantity is closed by its first box.
TEST_F(OrdemProducao, ItemIsClosedOnceItsQuantityIsProduced)
{
    // Writes the boxes straight into the table, each with 12 kg and a production of 1. Nothing is
    // closed until VerificaQuantidadeProduzida is called.
    const auto produzir = [this](int caixas) {
        for (int i = 0; i < caixas; ++i)
            db.exec(QStringLiteral("insert into talvo_pcp.lote_entrada (id_lote_entrada, id_item_tabela_pcp, peso,"
                                   " producao, id_linha_producao) values (nextval('talvo_pcp.sq_lote_entrada'),"
                                   " 7100101, 12, 1, 711)"));
    };
    const auto situacao = [this] {
        return db.scalar(QStringLiteral("select situacao from talvo_pcp.item_tabela_pcp"
                                        " where id_item_tabela_pcp = 7100101"));
    };

    // Units: the tenth box of ten closes the item.
    db.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set tipo_unidade_medida = 'U', quantidade_produzir = 10"));
    resolverOrdem();
    produzir(9);
    VerificaQuantidadeProduzida(consultas, caixa);
    EXPECT_EQ(situacao(), QStringLiteral("A"));
    produzir(1);
    VerificaQuantidadeProduzida(consultas, caixa);
    EXPECT_EQ(situacao(), QStringLiteral("C"));

    // Weight: 240 kg planned, twenty boxes of 12 kg make it.
    db.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set situacao = 'A', tipo_unidade_medida = 'P',"
                           " quantidade_produzir = 240"));
    // The ten boxes of the unit case are still there and weigh 120 kg, half of the 240, so the
    // item must stay open until ten more arrive.
    resolverOrdem();
    VerificaQuantidadeProduzida(consultas, caixa);
    EXPECT_EQ(situacao(), QStringLiteral("A"));
    produzir(10);
    VerificaQuantidadeProduzida(consultas, caixa);
    EXPECT_EQ(situacao(), QStringLiteral("C"));

    // Nothing planned: the first box closes it.
    db.exec(QStringLiteral("delete from talvo_pcp.lote_entrada where id_item_tabela_pcp = 7100101;"
                           "update talvo_pcp.item_tabela_pcp set situacao = 'A', quantidade_produzir = null"));
    // Resolved again so that the box sees the reopened item without a quantity; the earlier boxes
    // are deleted, so the single one below is what closes it.
    resolverOrdem();
    produzir(1);
    VerificaQuantidadeProduzida(consultas, caixa);
    EXPECT_EQ(situacao(), QStringLiteral("C"));
}

} // namespace
