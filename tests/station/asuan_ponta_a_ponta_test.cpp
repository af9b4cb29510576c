// The Asuan line end to end: the station with the real tag client library
// (build/bin/libwtclient.so and its tag map beside it) and talvo-plc-sim on a
// loopback port. The PLC offers four boxes of line 104: two to record, an
// unknown pre-label, and one during which it drops the station's connection
// before delivering it again.
#include "platform/wtclient_biblioteca.h"
#include "station/estado_estacao.h"
#include "station/mensagens_erro.h"
#include "station/thread_leitura.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/qstring_printer.h"
#include "support/test_database.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds the string the PLC offers for one box: product padded to 9 digits, pre-label to 10, a
// fixed part, then the grams as given. caixa("102", "1040006", "18345") gives
// 0000001020001040006R1005%18345g.
QByteArray caixa(const char *produto, const char *preEtiqueta, const char *gramas)
{
    return QByteArray(produto).rightJustified(9, '0') + QByteArray(preEtiqueta).rightJustified(10, '0') + "R1005%" +
           gramas + "g";
}

TEST(AsuanPontaAPonta, CaixasGravadasRecusadaEQuedaDoVinculo)
{
    testsupport::carregarPlantaDemo();
    qputenv("ClientName", "ESTACAO-DEMO");
    BoundDataModule dataModule;
    testsupport::Connection fixture;
    DialogRecorder dialogs;
    QTemporaryDir pasta;
    // Highest log id before the run, 0 for an empty table; the query below reads the rows after
    // it.
    const QString inicioLog =
        fixture.scalar(QStringLiteral("select coalesce(max(id_producao_automatica), 0) from talvo_pcp.producao_automatica"));

    const QList<QByteArray> caixas = {caixa("102", "1040006", "18345"), caixa("101", "1049998", "12000"),
                                      caixa("101", "1040007", "12870"), caixa("102", "1040008", "18760")};
    QProcess plc;
    // Port 0 lets the system pick a free port, which is read back from the simulator's output. Box
    // 3 is the one interrupted.
    QStringList argumentos{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--drop-during-box"), QStringLiteral("3")};
    for (const QByteArray &c : caixas)
        argumentos << QString::fromLatin1(c);
    plc.start(QStringLiteral(TALVO_BIN_DIR "/talvo-plc-sim"), argumentos);
    ASSERT_TRUE(plc.waitForStarted());
    QString saida;
    // Reading takes the output out of the process, so it is gathered in saida, where a line may
    // also arrive in pieces. qWaitFor keeps events running while it waits, up to 20 seconds.
    auto aguardarSaida = [&](const QString &linha) {
        return QTest::qWaitFor([&] {
            saida += QString::fromLatin1(plc.readAllStandardOutput());
            return saida.contains(linha);
        }, 20000);
    };
    ASSERT_TRUE(aguardarSaida(QStringLiteral("listening on")));
    const QString porta = QRegularExpression(QStringLiteral("listening on 127.0.0.1:(\\d+)")).match(saida).captured(1);
    // Points the station at the simulator and its printer at a temporary file, before the line's
    // configuration is opened.
    fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set plc_tag_server = '127.0.0.1:%1/1', porta_impressora_1 = '%2' "
                                "where estacao = 'ESTACAO-DEMO'")
                     .arg(porta, pasta.filePath(QStringLiteral("impressora.zpl"))));

    platform::usarWTClient(&platform::carregarWTClient(QStringLiteral(TALVO_BIN_DIR)));
    TEstadoEstacao estado;
    estado.estacao = QStringLiteral("ESTACAO-DEMO");
    estado.dataProducao = QDate::currentDate();
    estado.AbrirLinhas();
    ASSERT_TRUE(estado.AbrirConfiguracaoDaLinha(104));
    auto thread = std::make_unique<TThreadLeitura>(estado);
    // Set up before start(), while the new thread is not yet running on this object.
    thread->LimparVariaveis();
    thread->utiliza_rendimento = 0;
    thread->start();

    // EXPECT, not ASSERT: a failure must still reach the steps that stop the thread and the
    // simulator.
    EXPECT_TRUE(aguardarSaida(QStringLiteral("all boxes acknowledged"))) << qPrintable(saida);
    // A null string_plc would make the joined text null, and string_agg skips nulls; coalesce
    // keeps that row visible.
    const QString sql = QStringLiteral("select string_agg(mensagem_erro || ' | ' || coalesce(string_plc, '<null>'), E'\\n' "
                                       "order by id_producao_automatica) from talvo_pcp.producao_automatica "
                                       "where id_producao_automatica > %1").arg(inicioLog);
    QStringList linhas;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (linhas = fixture.scalar(sql).split('\n')).size() >= 5; }, 10000));
    const QString gerado = mensagens_erro::GeradoLoteEntrada;
    // Five rows for four boxes: the lost connection writes one of its own, with no PLC string,
    // before box 3 is recorded once.
    EXPECT_EQ(linhas, (QStringList{gerado + " | " + caixas[0], mensagens_erro::ERROR_0004 + " | " + caixas[1],
                                   mensagens_erro::ERROR_9997 + " | <null>", gerado + " | " + caixas[2],
                                   gerado + " | " + caixas[3]}));
    EXPECT_TRUE(thread->isRunning());

    // The thread must have finished before reset(), since destroying a running QThread aborts the
    // program. The client library is withdrawn after that, when the thread can no longer call it.
    thread->DesconectarThread();
    thread->pedirParada();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, 10000));
    thread.reset();
    platform::usarWTClient(nullptr);
    plc.kill();
    plc.waitForFinished();
    saida += QString::fromLatin1(plc.readAllStandardOutput());

    // What the PLC saw: each box acknowledged, the handshake writes in
    // order, the connection dropped once and opened again.
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(saida.contains(QStringLiteral("box %1 acknowledged").arg(i))) << qPrintable(saida);
    EXPECT_TRUE(saida.contains(QStringLiteral("connection dropped during box 3")));
    EXPECT_EQ(saida.count(QStringLiteral("station connected")), 2);
    // Cuts out the part between the offers of boxes 1 and 2, so writes for later boxes cannot
    // satisfy the pattern.
    const QString primeira = saida.section(QStringLiteral("box 1 offered"), 1).section(QStringLiteral("box 2 offered"), 0, 0);
    EXPECT_TRUE(primeira.contains(QRegularExpression(QStringLiteral(
        "station wrote ready=0\\nstation wrote identifier=0\\nbox 1 acknowledged\\nstation wrote ready=1\\n"))))
        << qPrintable(primeira);
    // The variable belongs to the whole process, so it must not reach later tests.
    qunsetenv("ClientName");
}

} // namespace
