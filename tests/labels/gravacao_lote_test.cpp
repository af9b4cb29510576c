#include "label_fixture.h"

#include "labels/etiqueta.h"
#include "labels/gravacao_lote.h"

#include "db/query.h"

namespace {

class LotRecords : public LabelTest {
protected:
    LotRecords() : gravacao(request, QStringLiteral("data_base")) {}

    QString row(const QString &sql) { return fixture.scalar(sql); }

    TEtiqueta request;
    TGravacaoLote gravacao;
};

TEST_F(LotRecords, BoxNumbersFollowTheCompanySettings)
{
    fixture.exec(QStringLiteral("insert into talvo_pcp.linha_producao (id_linha_producao, codigo_empresa, codigo_fabrica) "
                                "values (1, 10, '7'), (2, 20, '7'), (3, 10, 'A1'), (4, 30, '7');"
                                "insert into talvo_fis.empresa (codigo_empresa) values (10), (20), (30);"
                                "insert into talvo_pcp.parametro_numero_etiqueta values (10, null, 1), (20, '000000', 0)"));
    const struct {
        double line;
        QString box;
        QString plant;
    } cases[] = {
        {1, QStringLiteral("00004521007"), QStringLiteral("7")},
        {2, QStringLiteral("004521"), QStringLiteral("7")},
        {3, QString(), QStringLiteral("A1")},
        // No settings row: eight digits, no plant code.
        {4, QStringLiteral("00004521"), QStringLiteral("7")},
    };
    for (const auto &c : cases) {
        fixture.exec(QStringLiteral("select setval('talvo_pcp.sq_numero_caixa', 4520)"));
        request.idLinhaProducao = c.line;
        EXPECT_EQ(gravacao.GerarNumeroCaixa(), c.box) << c.line;
        EXPECT_EQ(request.codigoFabricaCodBar, c.plant) << c.line;
        EXPECT_EQ(row(QStringLiteral("select last_value from talvo_pcp.sq_numero_caixa")), QStringLiteral("4521"));
    }
}

TEST_F(LotRecords, LotEntryStoresItsFortyOneColumns)
{
    fixture.exec(QStringLiteral("select setval('talvo_pcp.sq_lote_entrada', 699)"));
    request.numeroCaixa = QStringLiteral("00000777");
    request.dataProducao = QDateTime(QDate(2024, 5, 13), QTime(14, 30));
    request.sequencialProduto = 1001;
    request.pesoLiquido = 18.45;
    request.tipoMovimento = 5;
    request.especieMovimento = QStringLiteral("EP");
    request.idParametroLote = 3;
    request.dataValidade = QDateTime(QDate(2024, 8, 13), QTime(9, 0));
    request.qtdPC = 12;
    request.tipoEmbalagem = 2;
    request.tara = 1.2;
    request.reimpressao = 0;
    request.producao = 1;
    request.reprocessamento = 0;
    request.taraEmbalagem = 0.2;
    request.taraCaixa = 1;
    request.idTabelaPcp = 9001;
    request.idIdioma = 1;
    request.idItemTabelaPcp = 90011;
    request.dataImpressa = QDateTime(QDate(2024, 5, 14), QTime(1, 2));
    request.dataAbate = QDate(2024, 5, 10);
    request.idLoteAnteriorRep = QVariant::fromValue(nullptr);
    request.sexo = QStringLiteral("M");
    request.codigoSif = QStringLiteral("SIF 123");
    request.idLocalProducao = 4;
    request.idLinhaProducao = 101;
    request.nomeTerminal = QStringLiteral("ESTACAO-ETIQUETA");
    request.agruparProcesso = QStringLiteral("N");
    request.utilizaProcessoProducao = true;
    request.qtdeVara = 2;
    request.taraTotalVara = 0.4;
    request.pesoRecipiente = 0.5;
    request.idRecepcaoOrigem = 0;
    gravacao.GerarLoteEntrada();

    EXPECT_EQ(request.idLoteEntradaGerado.toDouble(), 700);
    EXPECT_EQ(row(QStringLiteral(
                  "select concat_ws('|', id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, "
                  "tipo_movimento, especie_movimento, id_parametro_lote, data_validade, quantidade, tipo_embalagem, "
                  "tara_total, reimpressao, producao, reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, "
                  "id_idioma, id_item_tabela_pcp, data_impressa, data_abate, sexo, codigo_sif, id_local_producao, "
                  "id_linha_producao, nome_terminal, agruparprocesso, utiliza_processo_producao, qtde_vara, "
                  "tara_total_vara, peso_recipiente) from talvo_pcp.lote_entrada")),
              QStringLiteral("700|00000777|2024-05-13 00:00:00|1001|18.45|5|EP|3|2024-08-13 00:00:00|12|2|1.2|0|1|0|"
                             "0.2|1|9001|1|90011|2024-05-14 00:00:00|2024-05-10 00:00:00|M|SIF 123|4|101|"
                             "ESTACAO-ETIQUETA|N|1|2|0.4|0.5"));
    // Unassigned and null variants, zeros that mean "none".
    EXPECT_EQ(row(QStringLiteral(
                  "select concat_ws('|', id_lote_anterior is null, data_congelamento is null, id_ordem_venda is null, "
                  "id_pallet is null, peso_padrao_real is null, id_processo is null, "
                  "id_recipiente_industrial is null, id_recepcao_origem is null, id_rastreio_origem is null) "
                  "from talvo_pcp.lote_entrada")),
              QStringLiteral("t|t|t|t|t|t|t|t|t"));
}

TEST_F(LotRecords, ReprocessingInternalLabelsAndProductionLog)
{
    fixture.exec(QStringLiteral(
        "insert into talvo_mat.material (codigo_material, codigo_almoxarifado) values (50, 8);"
        "insert into talvo_ven.produto (sequencial_produto, codigo_produto, codigo_material) values (1001, 'P', 50);"
        "insert into talvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, tipo_movimento, "
        "especie_movimento, data_producao) values (40, 'OLD', 1001, 20, 5, 'EP', '2024-05-01');"
        "insert into talvo_pcp.etiqueta_interna (id_etiqueta_interna) values (1), (2), (3)"));
    db::Query internas;
    internas.addLine(QStringLiteral("select id_etiqueta_interna as id from talvo_pcp.etiqueta_interna where "
                                    "id_etiqueta_interna < 3"));
    internas.open();
    request.Q_EtiquetaInterna = &internas;
    request.reprocessamento = 1;
    request.idLoteAnteriorRep = 40;
    request.geraProducaoAutomatica = true;
    request.PreEtiquetasLeitura = QStringLiteral("0001234");
    request.PreEtiquetaQtdePecas = 3;
    request.pesoLiquido = 18.4505;
    request.idLinhaProducao = 101;
    request.PreEtiquetaID = 55;
    request.numeroCaixa = QStringLiteral("NEW");
    gravacao.GerarLoteEntrada();
    const QString novo = QString::number(request.idLoteEntradaGerado.toLongLong());

    EXPECT_EQ(row(QStringLiteral("select reprocessamento || ',' || cancelado from talvo_pcp.lote_entrada where "
                                 "id_lote_entrada = 40")),
              QStringLiteral("1,1"));
    EXPECT_EQ(row(QStringLiteral("select concat_ws('|', id_lote_entrada, sequencial_produto, codigo_almoxarifado, "
                                 "numero_caixa, data_movimento, peso, id_lote_origem, entrada_saida, quantidade) "
                                 "from talvo_pcp.conta_corrente_lote")),
              QStringLiteral("40|1001|8|OLD|2024-05-01 00:00:00|20|40|S|0"));
    EXPECT_EQ(row(QStringLiteral("select string_agg(coalesce(id_lote_entrada::text, '-'), ',' order by "
                                 "id_etiqueta_interna) from talvo_pcp.etiqueta_interna")),
              novo + QLatin1Char(',') + novo + QStringLiteral(",-"));
    EXPECT_TRUE(internas.isActive());
    EXPECT_EQ(row(QStringLiteral("select concat_ws('|', id_linha_producao, id_pre_etiqueta, id_lote_entrada, "
                                 "string_plc, mensagem_erro, origem_automatica) from talvo_pcp.producao_automatica")),
              QStringLiteral("101|55|") + novo + QStringLiteral("|0001234%03%18450,5g|Gerado Lote Entrada (Saída de "
                                                                "Produção)|0"));
}

TEST_F(LotRecords, ReprocessingAMissingLotOnlyInsertsTheNewOne)
{
    request.reprocessamento = 1;
    request.idLoteAnteriorRep = 4040;
    request.numeroCaixa = QStringLiteral("NEW");
    gravacao.GerarLoteEntrada();
    EXPECT_EQ(row(QStringLiteral("select count(*) from talvo_pcp.lote_entrada")), QStringLiteral("1"));
    EXPECT_EQ(row(QStringLiteral("select count(*) from talvo_pcp.conta_corrente_lote")), QStringLiteral("0"));
}

TEST_F(LotRecords, SlaughterLotsAreAddedToOrInserted)
{
    fixture.exec(QStringLiteral("select setval('talvo_pcp.sq_lote_entrada_lote_abate', 100);"
                                "insert into talvo_pcp.lote_entrada_lote_abate values (1, 700, 11, 5)"));
    request.idLoteEntradaGerado = 700.0;
    request.listaLoteAbate = TListaLoteAbate{{QStringLiteral("11"), {11, 4}}, {QStringLiteral("12"), {12, 6}}};
    gravacao.AtualizarLoteAbate();
    EXPECT_FALSE(request.listaLoteAbate.has_value());
    EXPECT_EQ(row(QStringLiteral("select string_agg(id_lote_entrada_lote_abate || ':' || id_lote_abate || '=' || "
                                 "quantidade_peca, ',' order by id_lote_abate) from talvo_pcp.lote_entrada_lote_abate")),
              QStringLiteral("1:11=9,102:12=6"));
    EXPECT_EQ(row(QStringLiteral("select last_value from talvo_pcp.sq_lote_entrada_lote_abate")), QStringLiteral("102"));
}

TEST_F(LotRecords, SlaughterLotListIsReleasedWhenAStatementFails)
{
    request.idLoteEntradaGerado = QVariant::fromValue(nullptr);
    request.listaLoteAbate = TListaLoteAbate{{QString(), {11, 4}}};
    EXPECT_ANY_THROW(gravacao.AtualizarLoteAbate());
    EXPECT_FALSE(request.listaLoteAbate.has_value());
}

class Shelves : public LotRecords {
protected:
    Shelves()
    {
        // Product 5 has shelves 1 (aisle 2) and 2 (aisle 1); shelf 3 is loose.
        fixture.exec(QStringLiteral(
            "insert into talvo_pcp.prateleira (id_prateleira, numero_prateleira, corredor, sequencial_produto) "
            "values (1, 1, 2, 5), (2, 2, 1, 5), (3, 3, 1, null);"
            "insert into talvo_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) values "
            "(11, 1, 1), (12, 1, 2), (13, 1, 3), (21, 2, 1), (22, 2, 2), (23, 2, 3), (31, 3, 1), (32, 3, 2);"
            "insert into talvo_pcp.lote_entrada (id_lote_entrada, numero_caixa) values (900, 'BOX')"));
        request.numeroCaixa = QStringLiteral("BOX");
        request.sequencialProduto = 5;
    }
    QString stored() { return row(QStringLiteral("select string_agg(id_item_prateleira::text, ',' order by "
                                                 "id_item_prateleira) from talvo_pcp.item_prateleira where "
                                                 "id_lote_entrada = 900")); }
};

TEST_F(Shelves, NotFullTakesThePositionAfterTheHighestInUse)
{
    fixture.exec(QStringLiteral("update talvo_pcp.item_prateleira set id_lote_entrada = 1 where id_item_prateleira in (11, 21)"));
    request.tipoPrateleira = QStringLiteral("P");
    gravacao.AtualizarPrateleira();
    // Order 2 on the shelf of the first aisle.
    EXPECT_EQ(stored(), QStringLiteral("22"));
}

TEST_F(Shelves, FullTakesTheFirstFreePosition)
{
    fixture.exec(QStringLiteral("update talvo_pcp.item_prateleira set id_lote_entrada = 1 where id_item_prateleira in (13, 21, 22, 23)"));
    request.tipoPrateleira = QStringLiteral("P");
    gravacao.AtualizarPrateleira();
    EXPECT_EQ(stored(), QStringLiteral("11"));
}

TEST_F(Shelves, LooseShelvesAndOtherKinds)
{
    request.tipoPrateleira = QStringLiteral("A");
    gravacao.AtualizarPrateleira();
    EXPECT_EQ(stored(), QStringLiteral("31"));
    fixture.exec(QStringLiteral("update talvo_pcp.item_prateleira set id_lote_entrada = null"));
    request.tipoPrateleira = QStringLiteral("X");
    gravacao.AtualizarPrateleira();
    EXPECT_EQ(stored(), QString());
}

TEST_F(Shelves, NoFreePositionStoresNothing)
{
    fixture.exec(QStringLiteral("update talvo_pcp.item_prateleira set id_lote_entrada = 1 where id_prateleira in (1, 2)"));
    request.tipoPrateleira = QStringLiteral("P");
    EXPECT_NO_THROW(gravacao.AtualizarPrateleira());
    EXPECT_EQ(stored(), QString());
}

TEST_F(LotRecords, CancellationOfAReprocessingRequestRestoresTheEarlierLot)
{
    fixture.exec(QStringLiteral(
        "insert into talvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, reprocessamento, cancelado) "
        "values (40, 'OLD', 1, 1), (41, 'NEW', 0, 0);"
        "insert into talvo_pcp.conta_corrente_lote (id_conta_corrente_lote, id_lote_entrada, data_criacao) values "
        "(1, 40, sysdate() - 2), (2, 40, sysdate()), (3, 40, sysdate()), (4, 41, sysdate())"));
    request.reprocessamento = 1;
    request.idLoteAnteriorRep = 40;
    request.idLoteEntradaGerado = 41.0;
    gravacao.CancelarLoteEntrada(QStringLiteral("04-Falha na impressão"));
    EXPECT_EQ(row(QStringLiteral("select string_agg(id_lote_entrada || ':' || reprocessamento || cancelado, ',' "
                                 "order by id_lote_entrada) from talvo_pcp.lote_entrada")),
              QStringLiteral("40:00,41:00"));
    EXPECT_EQ(row(QStringLiteral("select string_agg(id_conta_corrente_lote::text, ',' order by id_conta_corrente_lote) from "
                                 "talvo_pcp.conta_corrente_lote")),
              QStringLiteral("1,2,4"));
}

TEST_F(LotRecords, CancellationUndoesShelfAndLotEntryWithTheReason)
{
    fixture.exec(QStringLiteral(
        "insert into talvo_pcp.lote_entrada (id_lote_entrada, numero_caixa) values (41, 'NEW');"
        "insert into talvo_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem, id_lote_entrada) "
        "values (1, 1, 1, 41)"));
    request.atualizaPrateleira = true;
    request.geraLoteEntrada = true;
    request.idLoteEntradaGerado = 41.0;
    gravacao.CancelarLoteEntrada(QStringLiteral("01-falhou"));
    EXPECT_EQ(row(QStringLiteral("select count(*) from talvo_pcp.lote_entrada")), QStringLiteral("0"));
    EXPECT_EQ(row(QStringLiteral("select id_lote_entrada is null from talvo_pcp.item_prateleira")), QStringLiteral("t"));
    EXPECT_EQ(row(QStringLiteral("select id_lote_entrada || ':' || numero_caixa || ':' || motivo from "
                                 "talvo_pcp.lote_entrada_nao_impresso")),
              QStringLiteral("41:NEW:01-falhou"));
    // The package variable is back to 0 for later deletions.
    db::Query flag;
    flag.addLine(QStringLiteral("select pkg_lote_entrada.v_cancelando_impressao() v"));
    flag.open();
    EXPECT_EQ(flag.field(0).asInteger(), 0);
}

TEST_F(LotRecords, SlaughterRecordsOfTheBadgeAreMarked)
{
    fixture.exec(QStringLiteral(
        "insert into talvo_pec.registro_abate (id_registro_abate, codigo_empresa, data_abate, cracha, imprimiu) values "
        "(1, 1, '2024-05-10', '1234-A', 0), (2, 1, '2024-05-10', '1234-B', 0), (3, 1, '2024-05-10', '9999', 0), "
        "(4, 2, '2024-05-10', '1234', 0)"));
    request.cracha = QStringLiteral("1234XYZ");
    request.dataAbate = QDate(2024, 5, 10);
    request.codigoEmpresa = 1;
    gravacao.AtualizarRegistroAbate();
    EXPECT_EQ(row(QStringLiteral("select string_agg(id_registro_abate || ':' || imprimiu || segunda_via, ',' order by id_registro_abate) "
                                 "from talvo_pec.registro_abate")),
              QStringLiteral("1:10,2:10,3:00,4:00"));
    // A second copy of printed records marks them as such.
    request.seta2ViaImpressa = true;
    gravacao.AtualizarRegistroAbate();
    EXPECT_EQ(row(QStringLiteral("select string_agg(id_registro_abate || ':' || imprimiu || segunda_via || "
                                 "(usuario_segunda_via is not null), ',' order by id_registro_abate) from talvo_pec.registro_abate")),
              QStringLiteral("1:11true,2:11true,3:00false,4:00false"));
}

} // namespace
