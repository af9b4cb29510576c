/*
 * Checks how SepararLote puts a weighed box into a separation lot: when it opens, continues or
 * closes a lot, marks samples or refuses the box. A test sets the rules of destination 71 with
 * destino, places an open lot with loteAberto where it needs one, and sends box 71501 through
 * separarCaixa. The outcome is read from caixa.vERRO, estadoExecucao and the stored rows. The
 * passes of a loop share one fixture, so whatever a pass changes has to be undone before the next.
 */
#include "../cadastro_caixa.h"

#include "station/box/separacao_lote.h"
#include "station/box/mensagens_erro.h"

namespace {

// Product 7101 (10 kg net) of order 71001 goes to destination 71, which
// separates lots of up to 1000 kg; lot 71000001 of the day already holds two
// 10 kg labels of the order, the last one made an hour ago.
class SeparacaoLote : public CaixaTeste {
protected:
    // The base SetUp has to run first: the updates below change product 7101 and order item
    // 7100101, which it inserts, and would match no row before that.
    void SetUp() override
    {
        CaixaTeste::SetUp();
        db.exec(QStringLiteral(
            "insert into talvo_pec.destino_abate (id_destino_abate, descricao, utiliza_separacao_lote,"
            "  qtde_maxima_kg_lote, tempo_parada_lote) values (71, 'Lotes', 1, 1000, 1);"
            "insert into talvo_ven.ordem_venda (id_ordem_venda, codigo_empresa, id_destino_abate) values (7101, 71, 71);"
            "update talvo_ven.produto set peso_liquido = 10 where sequencial_produto = 7101;"
            "update talvo_pcp.item_tabela_pcp set id_ordem_venda = 7101 where id_item_tabela_pcp = 7100101;"
            "insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto,"
            "  codigo_empresa) values (71501, 711, 7101, 71);"));
        // Counted back one hour like the labels of loteAberto, so lot and labels share a day even
        // just after midnight: at 00:30 both belong to the day before.
        dia = valor(QStringLiteral("select trunc(localtimestamp(0) - interval '1 hour')")).toDateTime();
    }

    // The 20 kg stored as the lot's produced weight are the sum of its two labels, so the two have
    // to change together.
    void loteAberto(double limite = 1000)
    {
        db.exec(QStringLiteral(
            "insert into talvo_pcp.lote_separacao values (71000001, 71, timestamp '%1', 7101, 3, %2, 20, 0, 'A');"
            "insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto, id_tabela_pcp,"
            "  id_lote_separacao, sequencia_etiqueta, peso_liquido, amostra, data_criacao) values"
            "  (71401, 711, 7101, 71001, 71000001, 1, 10, 'N', localtimestamp(0) - interval '1 hour'),"
            "  (71402, 711, 7101, 71001, 71000001, 2, 10, 'N', localtimestamp(0) - interval '1 hour');")
                    .arg(dia.toString(QStringLiteral("yyyy-MM-dd")))
                    .arg(limite));
    }

    // The text goes into the set clause as it is. Settings it does not name keep the value of an
    // earlier call.
    void destino(const QString &regras)
    {
        db.exec(QStringLiteral("update talvo_pec.destino_abate set %1 where id_destino_abate = 71").arg(regras));
    }

    // Weight, box number and date are filled in after resolverOrdem, because that call starts from
    // a new TCamposCaixa and would wipe them. The box number is the pre-label key 71501 padded to
    // ten digits.
    void separarCaixa(double peso)
    {
        resolverOrdem();
        caixa.FNumeroCaixa = QStringLiteral("0000071501");
        caixa.pesoLiquido = peso;
        caixa.data_producao = dia;
        SepararLote(consultas, estadoExecucao, caixa);
    }

    // Takes any SQL expression over the box's row; the tests join several columns with '|' to
    // compare them as one string.
    QString preEtiqueta(const QString &colunas)
    {
        return db.scalar(QStringLiteral("select %1 from talvo_pcp.pre_etiqueta where id_pre_etiqueta = 71501").arg(colunas));
    }

    QDateTime dia;
};

TEST_F(SeparacaoLote, FirstBoxOfTheDayOpensALotAndIsTakenAsSample)
{
    db.exec(QStringLiteral("insert into talvo_pcp.lote_separacao values (71000002, 71, timestamp '%1', 7199, 4,"
                           " 500, 0, 0, 'A')")
                .arg(dia.toString(QStringLiteral("yyyy-MM-dd"))));
    destino(QStringLiteral("utiliza_coleta_lote = 1, coleta_primeira_caixa_lote = 1"));
    separarCaixa(12.5);

    EXPECT_EQ(caixa.vERRO, mensagens_erro::ERROR_0020);
    // Lot 4 of the day belongs to another product, yet the new lot gets number 5, so products
    // share the numbering. The limit is the destination's 1000, not the 500 of lot 4.
    EXPECT_EQ(db.scalar(QStringLiteral("select sequencia_lote || '|' || peso_limite_lote || '|' || peso_produzido"
                                       " || '|' || total_amostras || '|' || situacao from talvo_pcp.lote_separacao"
                                       " where sequencial_produto = 7101")),
              QStringLiteral("5|1000|12.5|1|A"));
    // The refused box's pre-label carries the lot, its weight and the sample marks.
    EXPECT_EQ(preEtiqueta(QStringLiteral("(id_lote_separacao = (select id_lote_separacao from talvo_pcp.lote_separacao"
                                         " where sequencial_produto = 7101)) || '|' || sequencia_etiqueta || '|' ||"
                                         " peso_liquido || '|' || tara || '|' || pecas || '|' || amostra || '|' ||"
                                         " amostra_automatica || '|' || (user_separacao_amostra = session_user) ||"
                                         " '|' || (data_separacao_amostra is not null) || '|' || ultima_etiqueta_lote"
                                         " || '|' || id_tabela_pcp")),
              QStringLiteral("true|1|12.5|0.5|5|S|1|true|true|0|71001"));
}

TEST_F(SeparacaoLote, LotIsContinuedUntilItStandsStillTooLong)
{
    // The last label is an hour old. A standstill limit of 1 still continues the lot: the box
    // becomes label 3 and the weight 20 + 12 = 32. With 0.01 the old lot is closed at its 20 kg
    // and the box is label 1 of a new one.
    const struct {
        const char *tempo;
        double sequencia;
        const char *loteAntigo;
    } casos[] = {{"1", 3, "A|32"}, {"0.01", 1, "F|20"}};
    for (const auto &caso : casos) {
        // Also removes the lot a former pass opened and detaches the box, so that loteAberto can
        // insert its fixed keys again.
        db.exec(QStringLiteral("delete from talvo_pcp.pre_etiqueta where id_pre_etiqueta in (71401, 71402);"
                               "delete from talvo_pcp.lote_separacao where sequencial_produto = 7101;"
                               "update talvo_pcp.pre_etiqueta set id_lote_separacao = null where id_pre_etiqueta = 71501"));
        loteAberto();
        destino(QStringLiteral("tempo_parada_lote = %1").arg(QString::fromLatin1(caso.tempo)));
        separarCaixa(12);
        EXPECT_EQ(caixa.vERRO, QString()) << caso.tempo;
        EXPECT_EQ(estadoExecucao.sequenciaEtiqueta, caso.sequencia) << caso.tempo;
        EXPECT_EQ(db.scalar(QStringLiteral("select situacao || '|' || peso_produzido from talvo_pcp.lote_separacao"
                                           " where id_lote_separacao = 71000001")),
                  QString::fromLatin1(caso.loteAntigo))
            << caso.tempo;
        EXPECT_EQ(preEtiqueta(QStringLiteral("(id_lote_separacao = 71000001) || '|' || amostra")),
                  caso.sequencia == 3 ? QStringLiteral("true|N") : QStringLiteral("false|N"))
            << caso.tempo;
    }
}

TEST_F(SeparacaoLote, RandomSamplePositionsFallInTheirWindows)
{
    // 1000 kg of 10 kg boxes, two random samples after the first box: windows of 50.
    destino(QStringLiteral("utiliza_coleta_lote = 1, coleta_primeira_caixa_lote = 1, coleta_aleatoria_caixa_lote = 1,"
                           " qtde_caixa_coleta_lote = 2"));
    QList<QList<int>> sorteios;
    // Seed 42 comes twice with another seed in between, so equal draws can only come from
    // reseeding. Deleting the lot makes the box open a new one in each pass, which draws the
    // positions again.
    for (const unsigned semente : {1u, 2u, 3u, 42u, 2024u, 42u}) {
        db.exec(QStringLiteral("delete from talvo_pcp.lote_separacao where sequencial_produto = 7101;"
                               "update talvo_pcp.pre_etiqueta set id_lote_separacao = null where id_pre_etiqueta = 71501"));
        estadoExecucao.aleatorio.seed(semente);
        separarCaixa(10);
        const QList<int> posicoes = estadoExecucao.posicoesAmostra;
        ASSERT_EQ(posicoes.size(), 2);
        // 1000 / 10 = 100 boxes over 2 samples give the 50. Box 1 is already a sample, so the
        // first draw lies in 2 to 51, and the second is counted from it: after 10 it lies in 12 to
        // 61.
        EXPECT_GE(posicoes[0], 2);
        EXPECT_LE(posicoes[0], 51);
        EXPECT_GE(posicoes[1], posicoes[0] + 2);
        EXPECT_LE(posicoes[1], posicoes[0] + 51);
        sorteios.append(posicoes);
    }
    // A seeded generator draws the same positions again.
    EXPECT_EQ(sorteios[3], sorteios[5]);
}

TEST_F(SeparacaoLote, SamplingRulesOfAContinuedLot)
{
    // The marks are sample, ultima_etiqueta_lote and lot state. In the first case 20 + 12 + 10 =
    // 42 kg stay far below 1000 and the lot remains open. The last case closes the lot like the
    // second, but without sampling the box is accepted.
    const struct {
        const char *regras;
        double limite;
        QString erro;
        const char *marcas;
    } casos[] = {
        // Neither first, closing nor completing, and no random collection.
        {"utiliza_coleta_lote = 1, coleta_primeira_caixa_lote = 1", 1000, mensagens_erro::ERROR_0018, "N|1|A"},
        // 20 + 12 + the 10 kg average no longer fit into 35 kg.
        {"utiliza_coleta_lote = 1, coleta_ultima_caixa_lote = 1", 35, mensagens_erro::ERROR_0020, "S|1|F"},
        {"utiliza_coleta_lote = 0", 35, QString(), "N|1|F"},
    };
    for (const auto &caso : casos) {
        db.exec(QStringLiteral("delete from talvo_pcp.pre_etiqueta where id_pre_etiqueta in (71401, 71402);"
                               "delete from talvo_pcp.lote_separacao where sequencial_produto = 7101;"
                               "update talvo_pcp.pre_etiqueta set amostra = 'N', id_lote_separacao = null"
                               " where id_pre_etiqueta = 71501"));
        loteAberto(caso.limite);
        // Clears the sampling settings of the previous case first, since each case names only
        // those it needs.
        destino(QStringLiteral("utiliza_coleta_lote = 0, coleta_primeira_caixa_lote = 0, coleta_ultima_caixa_lote = 0"));
        destino(QString::fromLatin1(caso.regras));
        separarCaixa(12);
        EXPECT_EQ(caixa.vERRO, caso.erro) << caso.regras;
        EXPECT_EQ(preEtiqueta(QStringLiteral("amostra || '|' || ultima_etiqueta_lote || '|' ||"
                                             " (select situacao from talvo_pcp.lote_separacao"
                                             "   where id_lote_separacao = 71000001)")),
                  QString::fromLatin1(caso.marcas))
            << caso.regras;
    }
}

TEST_F(SeparacaoLote, OrderControlRefusesBeforeAnyLotChange)
{
    // Orders 118 and 120 of the day for the same destination; 118 has 64.5 of
    // its 100 kg weighed, the box belongs to 120.
    dia = valor(QStringLiteral("select trunc(sysdate())")).toDateTime();
    db.exec(QStringLiteral(
        "update talvo_pcp.parametros set id_tabela_pcp = null where codigo_empresa = 71;"
        "update talvo_pec.destino_abate set controle_lote_por_op = 1, qtde_maxima_kg_lote = 100;"
        "insert into talvo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, id_linha_producao,"
        "  data_programacao, prioridade) values"
        "  (118, 71, 'OP 118', 711, timestamp '%1', 1), (120, 71, 'OP 120', 711, timestamp '%1', 0);"
        "insert into talvo_pcp.item_tabela_pcp (id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,"
        "  quantidade_produzir, tipo_unidade_medida, id_ordem_venda) values"
        "  (118, 11801, 7101, 100, 'P', 7101), (120, 12001, 7101, 100, 'P', 7101);"
        "insert into talvo_pcp.lote_separacao values (71000001, 71, timestamp '%1', 7101, 1, 100, 64.5, 0, 'A');"
        "insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto, id_tabela_pcp,"
        "  id_lote_separacao, sequencia_etiqueta, peso_liquido, data_criacao) values"
        "  (71401, 711, 7101, 118, 71000001, 1, 32.25, localtimestamp(0) - interval '1 hour'),"
        "  (71402, 711, 7101, 118, 71000001, 2, 32.25, localtimestamp(0) - interval '1 hour');")
                .arg(dia.toString(QStringLiteral("yyyy-MM-dd"))));
    // Order 118 lacks 100 - 64.5 = 35.5 kg, which the message shows with a decimal comma. It is
    // just as unfinished in the second case, but there the box alone exceeds the 100 kg lot limit,
    // and that error comes first.
    const struct {
        double peso;
        QString erro;
    } casos[] = {
        {12, QStringLiteral("ERROR_0022: Operação não permitida! A O.P ( 118 ), falta pesar 35,50 Kg, é necessário"
                            " concluir a mesma!")},
        {100.5, mensagens_erro::ERROR_0021},
    };
    // No cleanup between the passes: a refusal leaves the lot and the pre-label untouched, as the
    // checks below confirm.
    for (const auto &caso : casos) {
        separarCaixa(caso.peso);
        EXPECT_EQ(caixa.numero_op, QStringLiteral("120"));
        EXPECT_EQ(caixa.vERRO, caso.erro) << caso.peso;
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) || '|' || sum(peso_produzido) from talvo_pcp.lote_separacao"
                                           " where sequencial_produto = 7101")),
                  QStringLiteral("1|64.5"));
        EXPECT_EQ(preEtiqueta(QStringLiteral("coalesce(id_lote_separacao, 0)")), QStringLiteral("0"));
    }
}

} // namespace
