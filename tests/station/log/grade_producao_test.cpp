/*
 * Checks that a station's log grid shows the right rows, newest first, and that refreshing it
 * after a box stays cheap. Each test writes rows straight into the log table through a database
 * connection of its own, then asks the station state to refresh. The state's signals carry the
 * result into the grid model, which the tests read back as text. One signal replaces the whole
 * content and the other only the rows from a given id on, so a full refresh has to come first to
 * give the partial ones something to build on. The cost of a refresh is judged from the query
 * plans the server reports.
 */
#include "../planos_sessao.h"
#include "station/form/estado_estacao.h"
#include "station/form/mensagem_grade.h"
#include "station/log/grade_producao.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/test_database.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Zero-based positions in a row as conteudo returns it. The rows are indexed without a bounds
// check, so these must follow any change in the model's column order.
constexpr int colunaSerial = 1;
constexpr int colunaPesoLiquido = 6;
constexpr int colunaMensagem = 10;

// Every cell as the grid shows it, row by row.
QList<QStringList> conteudo(const TGradeProducaoModel &grade)
{
    QList<QStringList> linhas;
    for (int r = 0; r < grade.rowCount(); ++r) {
        QStringList linha;
        for (int c = 0; c < grade.columnCount(); ++c)
            linha.append(grade.data(grade.index(r, c)).toString());
        linhas.append(linha);
    }
    return linhas;
}

// Message column only, top row first, so comparing the list checks both which rows are present and
// their order.
QStringList mensagens(const TGradeProducaoModel &grade)
{
    QStringList textos;
    for (const QStringList &linha : conteudo(grade))
        textos.append(linha[colunaMensagem]);
    return textos;
}

// Rows a plan read from the log table, the ones its filters dropped included.
qint64 linhasLidasDoLog(const QJsonObject &no)
{
    qint64 lidas = 0;
    // PostgreSQL reports both row figures as averages per loop, hence the multiplication: 2 loops
    // with 3 rows kept and 5 filtered out count as 2 * (3 + 5) = 16 rows read. A key the node
    // lacks converts to 0, so a scan without a filter needs no special case.
    if (no.value(QLatin1String("Relation Name")).toString() == QLatin1String("producao_automatica"))
        lidas = qint64(no.value(QLatin1String("Actual Loops")).toDouble() *
                       (no.value(QLatin1String("Actual Rows")).toDouble() + no.value(QLatin1String("Rows Removed by Filter")).toDouble()));
    // Scans sit at any depth below joins, sorts and limits, so the whole tree is summed. A node
    // without children yields an empty array and ends the recursion.
    for (const QJsonValue &filho : no.value(QLatin1String("Plans")).toArray())
        lidas += linhasLidasDoLog(filho.toObject());
    return lidas;
}

// The station's grid over a day no other test writes to, so its rows are
// exactly those the test puts in the log.
class GradeProducao : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }

    void SetUp() override
    {
        // Clears the 3rd and the 4th, since some tests also log on the following day; the upper
        // bound is exclusive. The pre-label stays between tests, and the conflict clause lets
        // later runs find it already there.
        fixture.exec(QStringLiteral("delete from talvo_pcp.producao_automatica where data_criacao >= '2001-02-03' and data_criacao < '2001-02-05';"
                                    "insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto, peso_liquido) "
                                    "values (880001, 102, 1001, 12.5) on conflict do nothing"));
        estado.estacao = QStringLiteral("ESTACAO-DEMO");
        estado.dataProducao = QDate(2001, 2, 3);
        estado.AbrirLinhas();
        ASSERT_TRUE(estado.SelecionarLinha(102));
        // Connected after the line is selected, so the grid starts empty and each test triggers
        // its own first load.
        QObject::connect(&estado, &TEstadoEstacao::registrosAtualizados, [this] { grade.carregar(estado.MainTable); });
        QObject::connect(&estado, &TEstadoEstacao::registrosNovos,
                         [this](qint64 desde) { grade.substituirDesde(desde, estado.MainTable); });
    }

    // A log row of the test's day; a null line or pre-label is given as "null".
    qint64 registrar(const QString &mensagem, const QString &linha, const QString &preEtiqueta = QStringLiteral("null"),
                     const QString &quando = QStringLiteral("2001-02-03 10:00"), int origem = 1, qint64 id = 0)
    {
        // An id of 0 means the next one from the sequence. A test passes its own id to insert a
        // row that was numbered earlier than others already in the log.
        const QString chave = id ? QString::number(id) : fixture.scalar(QStringLiteral("select nextval('talvo_pcp.sq_producao_automatica')"));
        // Line and pre-label go in unquoted, which is what turns the text "null" into an SQL null;
        // the time and the message are quoted.
        fixture.exec(QStringLiteral("insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, "
                                    "data_criacao, mensagem_erro, origem_automatica) values (%1, %2, %3, '%4', '%5', %6)")
                         .arg(chave, linha, preEtiqueta, quando, mensagem)
                         .arg(origem));
        return chave.toLongLong();
    }

    // What a full refresh shows now, in a grid of its own.
    QList<QStringList> conteudoCompleto()
    {
        TGradeProducaoModel completa(TextoDaMensagemNaGrade);
        estado.AtualizarRegistros();
        completa.carregar(estado.MainTable);
        return conteudo(completa);
    }

    // Members are built in this order and destroyed in reverse, so the data module exists before
    // the station state and outlives it.
    BoundDataModule dataModule;
    testsupport::Connection fixture;
    TEstadoEstacao estado;
    TGradeProducaoModel grade{TextoDaMensagemNaGrade};
};

TEST_F(GradeProducao, MostraOsRegistrosDoDiaDaLinhaDoMaisNovoAoMaisAntigo)
{
    registrar(QStringLiteral("ERROR_0001: sem pré-etiqueta"), QStringLiteral("102"));
    registrar(QStringLiteral("Gerado Lote Entrada"), QStringLiteral("102"), QStringLiteral("880001"));
    registrar(QStringLiteral("outra linha"), QStringLiteral("103"));
    registrar(QStringLiteral("sem linha"), QStringLiteral("null"));
    // Midnight already belongs to the next day, while the 23:59:59 row below still counts;
    // together they pin both sides of the day's end.
    registrar(QStringLiteral("dia seguinte"), QStringLiteral("102"), QStringLiteral("null"), QStringLiteral("2001-02-04 00:00"));
    registrar(QStringLiteral("origem manual"), QStringLiteral("102"), QStringLiteral("880001"), QStringLiteral("2001-02-03 10:00"), 0);
    registrar(QStringLiteral("ERROR_0004: última do dia"), QStringLiteral("102"), QStringLiteral("null"), QStringLiteral("2001-02-03 23:59:59"));

    const struct {
        int linha;
        QStringList mensagens;
    } casos[] = {
        {102, {QStringLiteral("ERROR_0004: última do dia"), QStringLiteral("Gerado Lote Entrada"), QStringLiteral("ERROR_0001: sem pré-etiqueta")}},
        {0, {QStringLiteral("ERROR_0004: última do dia"), QStringLiteral("sem linha"), QStringLiteral("outra linha"),
             QStringLiteral("Gerado Lote Entrada"), QStringLiteral("ERROR_0001: sem pré-etiqueta")}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.linha);
        if (c.linha == 0)
            estado.Q_Empresa.close();  // the "TODAS" row: no line selected
        estado.AtualizarRegistros();
        EXPECT_EQ(mensagens(grade), c.mensagens);
    }
    // The grid still holds the result for all lines, where index 3 is the "Gerado Lote Entrada"
    // row, the one shown with a pre-label.
    const QList<QStringList> linhas = conteudo(grade);
    EXPECT_EQ(linhas[3][colunaSerial], QStringLiteral("880001"));
    EXPECT_EQ(linhas[3][colunaPesoLiquido], QLocale().toString(12.5, 'f', 3));
}

TEST_F(GradeProducao, AposUmaCaixaTrazSoOsNovosETambemOQueChegouAtrasado)
{
    registrar(QStringLiteral("primeira"), QStringLiteral("102"));
    estado.AtualizarRegistros();
    ASSERT_EQ(mensagens(grade), QStringList{QStringLiteral("primeira")});

    // Two stations take ids in one order and commit in the other: the later
    // id is seen first, the earlier one only after the next box.
    const qint64 antes = fixture.scalar(QStringLiteral("select nextval('talvo_pcp.sq_producao_automatica')")).toLongLong();
    registrar(QStringLiteral("Gerado Lote Entrada"), QStringLiteral("102"), QStringLiteral("880001"));
    // Created after the first full load, so it counts only resets caused by the later refreshes.
    QSignalSpy recargas(&grade, &QAbstractItemModel::modelReset);
    estado.AtualizarRegistrosNovos();
    EXPECT_EQ(mensagens(grade), (QStringList{QStringLiteral("Gerado Lote Entrada"), QStringLiteral("primeira")}));
    // Its id lies between those of the two rows already shown, so it must appear in the middle
    // although it was inserted last. All three share the same time, which leaves the id to decide
    // the order.
    registrar(QStringLiteral("atrasada"), QStringLiteral("102"), QStringLiteral("null"), QStringLiteral("2001-02-03 10:00"), 1, antes);
    registrar(QStringLiteral("outra linha"), QStringLiteral("103"));
    estado.AtualizarRegistrosNovos();
    EXPECT_EQ(recargas.count(), 0) << "a refresh after a box reloads the whole day";
    EXPECT_EQ(mensagens(grade),
              (QStringList{QStringLiteral("Gerado Lote Entrada"), QStringLiteral("atrasada"), QStringLiteral("primeira")}));
    // Compares every column, not just the messages, with what a full load gives.
    EXPECT_EQ(conteudo(grade), conteudoCompleto());
}

TEST_F(GradeProducao, OutraLinhaOuOutroDiaRecarregaTudo)
{
    registrar(QStringLiteral("da 102"), QStringLiteral("102"));
    registrar(QStringLiteral("da 103"), QStringLiteral("103"));
    registrar(QStringLiteral("da 102 no dia 4"), QStringLiteral("102"), QStringLiteral("null"), QStringLiteral("2001-02-04 08:00"));
    estado.AtualizarRegistros();
    ASSERT_EQ(mensagens(grade), QStringList{QStringLiteral("da 102")});

    // Only the partial refresh is called after the change, so the rows of the former line must
    // disappear without an explicit full one.
    ASSERT_TRUE(estado.SelecionarLinha(103));
    estado.AtualizarRegistrosNovos();
    EXPECT_EQ(mensagens(grade), QStringList{QStringLiteral("da 103")});

    ASSERT_TRUE(estado.SelecionarLinha(102));
    estado.dataProducao = QDate(2001, 2, 4);
    estado.AtualizarRegistrosNovos();
    EXPECT_EQ(mensagens(grade), QStringList{QStringLiteral("da 102 no dia 4")});
}

// A line's busy day lies in the log: each refresh after a box reads the
// rows after the newest one shown (and the few re-read ones), not the day.
TEST_F(GradeProducao, AposUmaCaixaNaoRelerODiaInteiro)
{
    // One row per second from 06:00:01 to 06:50:00. The analyze gives the planner current
    // statistics for the enlarged table.
    fixture.exec(QStringLiteral("insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, data_criacao, mensagem_erro, origem_automatica) "
                                "select nextval('talvo_pcp.sq_producao_automatica'), 102, '2001-02-03 06:00'::timestamp + n * interval '1 second', 'cedo', 1 "
                                "from generate_series(1, 3000) n;"
                                "analyze talvo_pcp.producao_automatica"));
    for (const int linha : {102, 0}) {
        SCOPED_TRACE(linha);
        if (linha == 0)
            estado.Q_Empresa.close();  // the "TODAS" row: no line selected
        estado.AtualizarRegistros();
        // Starts after the full refresh and anew for each line, so the plans examined belong to
        // the eight refreshes below.
        PlanosDaSessao planos(dataModule.hostConnection(), true);
        // More refreshes than the server plans a statement for before it may keep one plan.
        for (int caixa = 0; caixa < 8; ++caixa) {
            registrar(QStringLiteral("caixa"), QStringLiteral("102"));
            estado.AtualizarRegistrosNovos();
        }
        // The second pass shows all lines and still finds the 8 boxes logged in the first, so it
        // expects 8 + 8 = 16.
        EXPECT_EQ(mensagens(grade).count(QStringLiteral("caixa")), linha == 0 ? 16 : 8);
        int atualizacoes = 0;
        for (const QJsonObject &plano : planos.planos()) {
            if (!plano.value(QLatin1String("Query Text")).toString().contains(QLatin1String("id_producao_automatica >")))
                continue;
            ++atualizacoes;
            // The limit leaves room for the new and re-read rows but is far below the 3000 already
            // in the day, so a scan of the whole day fails.
            EXPECT_LT(linhasLidasDoLog(plano.value(QLatin1String("Plan")).toObject()), 200) << atualizacoes;
        }
        // Without this count the loop would also pass when no statement matched the text filter.
        EXPECT_EQ(atualizacoes, 8);
    }
}

TEST_F(GradeProducao, UmaRajadaDeCaixasAtualizaUmaVez)
{
    registrar(QStringLiteral("primeira"), QStringLiteral("102"));
    estado.AtualizarRegistros();
    QSignalSpy novos(&estado, &TEstadoEstacao::registrosNovos);
    for (int caixa = 0; caixa < 5; ++caixa) {
        registrar(QStringLiteral("caixa"), QStringLiteral("102"));
        estado.agendarRegistrosNovos();
    }
    ASSERT_TRUE(novos.wait(5000));
    // The wait above returns at the first signal; this keeps the event loop running so that a
    // second refresh would be counted too.
    QTest::qWait(500);
    EXPECT_EQ(novos.count(), 1);
    // The single refresh must cover the whole burst, not just the box that scheduled it.
    EXPECT_EQ(mensagens(grade).count(QStringLiteral("caixa")), 5);
}

} // namespace
