/*
 * Sends seven boxes over a socket to a running station whose database holds a long history, then
 * searches the plans of the statements it ran for sequential scans of the history tables. The
 * history is loaded once for the suite, while each test reopens the demo items and directs the
 * printer to a file. Plans are collected from before the station opens until the last box is
 * answered. The log, the labels and the lot separation are checked first, so that an empty list of
 * scans cannot come from a station that did no work.
 */
#include "../estacao_teste.h"
#include "../planos_sessao.h"
#include "station/form/estado_estacao.h"
#include "station/box/mensagens_erro.h"
#include "station/thread_leitura.h"
#include "station/links/vinculo_servidor_esteira.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/test_database.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Names without their schema, as PostgreSQL gives them in a plan's "Relation Name".
const QStringList tabelasHistorico = {QStringLiteral("pre_etiqueta"), QStringLiteral("producao_automatica"),
                                      QStringLiteral("lote_entrada")};

// Walks a plan node and its children depth first and adds a table name for each sequential scan of
// a history table. Index scans of these tables and sequential scans of other tables are ignored. A
// node without "Plans" yields an empty array, which ends the recursion.
void varreduras(const QJsonObject &no, QStringList &encontradas)
{
    if (no.value(QLatin1String("Node Type")).toString() == QLatin1String("Seq Scan") &&
        tabelasHistorico.contains(no.value(QLatin1String("Relation Name")).toString()))
        encontradas.append(no.value(QLatin1String("Relation Name")).toString());
    for (const QJsonValue &filho : no.value(QLatin1String("Plans")).toArray())
        varreduras(filho.toObject(), encontradas);
}

// A year of line 102's history (100,000 boxes, see db/history) lies under
// the demo plant. The station runs the Torfresma line 102 and records boxes
// of product 101 and of an export item of product 104 added to the line's
// order of the day (sales order 7001: lot separation and sampling); it
// refuses an unknown pre-label and a used one, printing an error label for
// each. No statement the server ran for the station may have read a history
// table from end to end.
class PlanoCaixa : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::carregarPlantaDemo();
        QFile historico(QStringLiteral(TALVO_SOURCE_DIR "/db/history/load_history.sql"));
        ASSERT_TRUE(historico.open(QIODevice::ReadOnly));
        testsupport::Connection conn;
        // The row count is set in the same batch and ahead of the script, so it is in force when
        // the script runs.
        conn.exec(QStringLiteral("set talvo.history_rows = 100000;") + QString::fromUtf8(historico.readAll()));
        // Adds export item 90029 to order 9002 and six unused pre-labels, 1028001 to 1028006: the
        // first three for product 1001, the others for 1004. The test's boxes refer to these
        // numbers, so the two must be changed together.
        conn.exec(QStringLiteral(
            "insert into talvo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,"
            "  prioridade_producao, codigo_almoxarifado, id_ordem_venda, id_parametro_lote, id_idioma, id_layout_exp,"
            "  dias_validade, quantidade_produzir, tolerancia, tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas,"
            "  limite_minimo_peso, limite_maximo_peso, fator_rastreabilidade_desossa) values"
            "  (90029, 9002, 1004, 'A', 3, 10, 7001, 1, 1, 1, 60, 600, 0, 'P', 1, 99, 0, 0, 1);"
            "insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto,"
            "  codigo_empresa, amostra, data_criacao)"
            "  select 1028000 + n, 102, case when n <= 3 then 1001 else 1004 end, 1, 'N', current_date::timestamp"
            "    from generate_series(1, 6) n;"));
    }

    // Removes the rows in the id range 500000001 to 599999999 from the three history tables. The
    // export item is closed instead of deleted, so later tests on this database do not find it
    // open.
    static void TearDownTestSuite()
    {
        testsupport::Connection conn;
        conn.exec(QStringLiteral(
            "delete from talvo_pcp.producao_automatica where id_producao_automatica between 500000001 and 599999999;"
            "delete from talvo_pcp.lote_entrada where id_lote_entrada between 500000001 and 599999999;"
            "delete from talvo_pcp.pre_etiqueta where id_pre_etiqueta between 500000001 and 599999999;"
            "update talvo_pcp.item_tabela_pcp set situacao = 'C' where id_item_tabela_pcp = 90029;"));
    }

    void SetUp() override
    {
        qputenv("ClientName", "ESTACAO-DEMO");
        // Kept so that TearDown can put the configured printer back; it must be read before the
        // update below overwrites it.
        impressoraOriginal = fixture.scalar(QStringLiteral("select porta_impressora_1 from talvo_pcp.parametro_balanca where estacao = 'ESTACAO-DEMO'"));
        // The planned quantity of 1000000 keeps the few boxes of the test from completing and
        // closing the items. With port 0 configured for the line, the test asks the running
        // station for the port it listens on.
        fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO';"
                                    "update talvo_pcp.linha_producao set port_automatizacao = 0 where id_linha_producao = 102;"
                                    // Other tests of this database close or shrink the demo items.
                                    "update talvo_pcp.tabela_pcp set situacao = 'A' where id_tabela_pcp = 9002;"
                                    "update talvo_pcp.item_tabela_pcp set situacao = 'A', quantidade_produzir = 1000000 "
                                    "where id_item_tabela_pcp in (90021, 90029)")
                         .arg(impressora));
        // Log rows above this id belong to the test; mensagensDoLog relies on it to leave out the
        // loaded history.
        inicioLog = fixture.scalar(QStringLiteral("select coalesce(max(id_producao_automatica), 0) from talvo_pcp.producao_automatica"));
    }

    void TearDown() override
    {
        // The pointer is still null if the test stopped before creating the thread. Otherwise the
        // thread must have finished before it is deleted, and events it left queued are handled
        // first.
        if (thread) {
            thread->pedirParada();
            EXPECT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, 10000));
            QCoreApplication::processEvents();
            delete thread;
        }
        fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO'")
                         .arg(impressoraOriginal));
        qunsetenv("ClientName");
    }

    // Returns the messages logged since SetUp in the order of their ids, so a position in the list
    // matches the order of the boxes. The server joins them with bars and they are split again
    // here; with no rows the result is an empty list, not one empty message.
    QStringList mensagensDoLog()
    {
        QStringList mensagens;
        for (const QString &linha : fixture.scalar(QStringLiteral(
                 "select string_agg(mensagem_erro, '|' order by id_producao_automatica) from talvo_pcp.producao_automatica "
                 "where id_producao_automatica > %1").arg(inicioLog)).split(QLatin1Char('|'), Qt::SkipEmptyParts))
            mensagens.append(linha);
        return mensagens;
    }

    // A ZPL label starts with ^XA, so counting that mark counts the labels. As long as nothing has
    // been printed the file does not exist and the count is 0.
    int etiquetasImpressas()
    {
        QFile arquivo(impressora);
        return arquivo.open(QIODevice::ReadOnly) ? int(arquivo.readAll().count("^XA")) : 0;
    }

    BoundDataModule dataModule;
    testsupport::Connection fixture;
    DialogRecorder dialogs;
    QTemporaryDir pasta;
    // Must stay declared after pasta, because members are initialised in order of declaration and
    // this path is built from that directory.
    const QString impressora = pasta.filePath(QStringLiteral("impressora.zpl"));
    QString impressoraOriginal;
    QString inicioLog;
    TEstadoEstacao estado;
    TThreadLeitura *thread = nullptr;
};

TEST_F(PlanoCaixa, NenhumaInstrucaoDaCaixaVarreOHistorico)
{
    // Created before the station opens, on the connection the station uses, so that the statements
    // of the opening are examined as well.
    PlanosDaSessao planos(dataModule.hostConnection());
    ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estado, 102));
    thread = new TThreadLeitura(estado);
    thread->LimparVariaveis();
    thread->parametros.utiliza_rendimento = 0;
    // The sample draw of a run is seeded at random; this one draws the first
    // box of the export lot.
    thread->geradorAleatorio().seed(std::mt19937::default_seed);
    // The settings and the seed above are made before the start, while no other thread is using
    // the object.
    thread->start();
    QTcpSocket esteira;
    esteira.connectToHost(QHostAddress::LocalHost, qobject_cast<TVinculoServidorEsteira *>(thread->vinculo())->portaEscuta());
    ASSERT_TRUE(esteira.waitForConnected(5000));

    // Builds a complete reader text with the weight included: caixa("101", 1028001) gives
    // 000000101, 0001028001 and R1005%12345g in a row.
    auto caixa = [](const char *produto, int preEtiqueta) {
        return QByteArray(produto).rightJustified(9, '0') + QByteArray::number(preEtiqueta).rightJustified(10, '0') +
               "R1005%12345g";
    };
    // The last one reads a pre-label already used, with a weight of its own:
    // the same text again would be a resend, answered without a look-up.
    const QByteArray caixas[] = {caixa("101", 1028001), caixa("101", 1028002), caixa("104", 1028004),
                                 caixa("104", 1028005), caixa("104", 1028006), caixa("101", 9999999),
                                 caixa("101", 1028001).replace("12345g", "12346g")};
    // One box at a time: the next is sent only after an answer to the last. Reading the answer
    // away empties the socket, so the next wait cannot be satisfied by old bytes.
    for (const QByteArray &texto : caixas) {
        esteira.write(texto);
        esteira.flush();
        ASSERT_TRUE(QTest::qWaitFor([&] { return esteira.bytesAvailable() > 0; }, 10000)) << texto.constData();
        esteira.readAll();
    }
    const QStringList mensagens = mensagensDoLog();
    QStringList mostradas;
    for (const auto &d : dialogs.dialogs)
        mostradas.append(d.text);
    // Seven boxes must give seven log rows, refused ones included. The checks below rely on that
    // number, so the test stops here if it differs and prints the messages and the dialogs shown.
    ASSERT_EQ(mensagens.size(), 7) << qPrintable(mensagens.join(QLatin1Char('\n'))) << "\n" << qPrintable(mostradas.join(QLatin1Char('\n')));
    // The first box of the export lot is drawn as its sample and refused.
    EXPECT_EQ(mensagens.count(mensagens_erro::GeradoLoteEntrada), 4) << qPrintable(mensagens.join(QLatin1Char('\n')));
    // The last two boxes are the unknown pre-label 9999999, refused with ERROR_0004, and the used
    // 1028001, refused with ERROR_0005. Of the five before them, 1028004 is the sample and the
    // other four are recorded.
    EXPECT_EQ(mensagens.mid(5), (QStringList{mensagens_erro::ERROR_0004, mensagens_erro::ERROR_0005}));
    // Each recorded box is answered once its label generator has finished.
    EXPECT_GE(etiquetasImpressas(), 4);
    // Read from the pre-label of the sample box: it was refused, but must have been given a
    // separation lot all the same.
    EXPECT_NE(fixture.scalar(QStringLiteral("select id_lote_separacao from talvo_pcp.pre_etiqueta where id_pre_etiqueta = 1028004")), QString())
        << "the export boxes went through lot separation";

    const QList<QJsonObject> explicados = planos.planos();
    // Guards the check that follows: if few or no plans had been collected, the search for scans
    // would pass without having examined the station's work.
    EXPECT_GT(explicados.size(), 100);
    QStringList falhas;
    // Each offending statement gives one entry with the tables it scanned and the first 300
    // characters of its text, enough to find it in the code.
    for (const QJsonObject &plano : explicados) {
        QStringList encontradas;
        varreduras(plano.value(QLatin1String("Plan")).toObject(), encontradas);
        if (!encontradas.isEmpty())
            falhas.append(encontradas.join(QLatin1Char(',')) + QLatin1String(": ") +
                          plano.value(QLatin1String("Query Text")).toString().left(300));
    }
    // The same statement can run for several boxes; identical entries are reported once.
    falhas.removeDuplicates();
    EXPECT_TRUE(falhas.isEmpty()) << qPrintable(falhas.join(QLatin1String("\n\n")));
}

} // namespace
