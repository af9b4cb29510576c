// The Asuan line end to end: the station with the real tag client library
// (build/bin/libwtclient.so and its tag map beside it) and talvo-plc-sim on a
// loopback port. The PLC offers four boxes of line 104: two to record, an
// unknown pre-label, and one during which it drops the station's connection
// before delivering it again.
#include "../estacao_teste.h"
#include "platform/wtclient_biblioteca.h"
#include "station/form/estado_estacao.h"
#include "station/box/mensagens_erro.h"
#include "station/thread_leitura.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/log_producao.h"
#include "support/qstring_printer.h"
#include "support/test_database.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray caixa(const char *produto, const char *preEtiqueta, const char *gramas)
{
    return testsupport::textoCaixa(produto, preEtiqueta, "05", gramas);
}

// Starts talvo-plc-sim on a free port with the arguments and points the
// demo station's tag server at it.
class SimuladorPlc {
public:
    SimuladorPlc(testsupport::Connection &fixture, QStringList argumentos, const QString &impressora)
    {
        processo.start(QStringLiteral(TALVO_BIN_DIR "/talvo-plc-sim"), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + argumentos);
        if (!processo.waitForStarted() || !aguardar(QStringLiteral("listening on")))
            throw std::runtime_error("talvo-plc-sim did not start");
        const QString porta = QRegularExpression(QStringLiteral("listening on 127.0.0.1:(\\d+)")).match(saida).captured(1);
        fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set plc_tag_server = '127.0.0.1:%1/1', porta_impressora_1 = '%2' "
                                    "where estacao = 'ESTACAO-DEMO'")
                         .arg(porta, impressora));
    }
    ~SimuladorPlc()
    {
        processo.kill();
        processo.waitForFinished();
    }

    // Waits (running the event loop) until the simulator printed the text.
    bool aguardar(const QString &texto)
    {
        return QTest::qWaitFor([&] {
            saida += QString::fromLatin1(processo.readAllStandardOutput());
            return saida.contains(texto);
        }, 20000);
    }

    QProcess processo;
    QString saida;
};

TEST(AsuanPontaAPonta, CaixasGravadasRecusadaEQuedaDoVinculo)
{
    testsupport::carregarPlantaDemo();
    qputenv("ClientName", "ESTACAO-DEMO");
    BoundDataModule dataModule;
    testsupport::Connection fixture;
    DialogRecorder dialogs;
    QTemporaryDir pasta;
    const QString inicioLog =
        fixture.scalar(QStringLiteral("select coalesce(max(id_producao_automatica), 0) from talvo_pcp.producao_automatica"));

    const QList<QByteArray> caixas = {caixa("102", "1040006", "18345"), caixa("101", "1049998", "12000"),
                                      caixa("101", "1040007", "12870"), caixa("102", "1040008", "18760")};
    QStringList argumentos{QStringLiteral("--drop-during-box"), QStringLiteral("3")};
    for (const QByteArray &c : caixas)
        argumentos << QString::fromLatin1(c);
    SimuladorPlc plc(fixture, argumentos, pasta.filePath(QStringLiteral("impressora.zpl")));

    platform::usarWTClient(&platform::carregarWTClient(QStringLiteral(TALVO_BIN_DIR)));
    TEstadoEstacao estado;
    ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estado, 104));
    auto thread = std::make_unique<TThreadLeitura>(estado);
    thread->LimparVariaveis();
    thread->parametros.utiliza_rendimento = 0;
    thread->start();

    EXPECT_TRUE(plc.aguardar(QStringLiteral("all boxes acknowledged"))) << qPrintable(plc.saida);
    const QString sql = QStringLiteral("select string_agg(mensagem_erro || ' | ' || coalesce(string_plc, '<null>'), E'\\n' "
                                       "order by id_producao_automatica) from talvo_pcp.producao_automatica "
                                       "where id_producao_automatica > %1").arg(inicioLog);
    QStringList linhas;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (linhas = fixture.scalar(sql).split('\n')).size() >= 5; }, 10000));
    const QString gerado = mensagens_erro::GeradoLoteEntrada;
    EXPECT_EQ(linhas, (QStringList{gerado + " | " + caixas[0], mensagens_erro::ERROR_0004 + " | " + caixas[1],
                                   mensagens_erro::ERROR_9997 + " | <null>", gerado + " | " + caixas[2],
                                   gerado + " | " + caixas[3]}));
    EXPECT_TRUE(thread->isRunning());

    thread->DesconectarThread();
    thread->pedirParada();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, 10000));
    thread.reset();
    platform::usarWTClient(nullptr);
    plc.processo.kill();
    plc.processo.waitForFinished();
    const QString saida = plc.saida + QString::fromLatin1(plc.processo.readAllStandardOutput());

    // What the PLC saw: each box acknowledged, the handshake writes in
    // order, the connection dropped once and opened again.
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(saida.contains(QStringLiteral("box %1 acknowledged").arg(i))) << qPrintable(saida);
    EXPECT_TRUE(saida.contains(QStringLiteral("connection dropped during box 3")));
    EXPECT_EQ(saida.count(QStringLiteral("station connected")), 2);
    const QString primeira = saida.section(QStringLiteral("box 1 offered"), 1).section(QStringLiteral("box 2 offered"), 0, 0);
    EXPECT_TRUE(primeira.contains(QRegularExpression(QStringLiteral(
        "station wrote ready=0\\nstation wrote identifier=0\\nbox 1 acknowledged\\nstation wrote ready=1\\n"))))
        << qPrintable(primeira);
    qunsetenv("ClientName");
}

// A PLC with fewer data registers than tags, or with its acknowledgement
// register elsewhere than the tag map says, is refused at start-up.
TEST(AsuanPontaAPonta, PlcDivergenteRecusaAPartida)
{
    testsupport::carregarPlantaDemo();
    qputenv("ClientName", "ESTACAO-DEMO");
    BoundDataModule dataModule;
    testsupport::Connection fixture;
    DialogRecorder dialogs;
    platform::usarWTClient(&platform::carregarWTClient(QStringLiteral(TALVO_BIN_DIR)));
    const struct {
        QStringList argumentos;
        QString erro;
    } casos[] = {
        {{QStringLiteral("--data-tags"), QStringLiteral("30")}, mensagens_erro::ERROR_9993},
        {{QStringLiteral("--ready-register"), QStringLiteral("5")}, mensagens_erro::ERROR_9998},
    };
    for (const auto &c : casos) {
        SimuladorPlc plc(fixture, c.argumentos, QStringLiteral("/dev/null"));
        TEstadoEstacao estado;
        estado.estacao = QStringLiteral("ESTACAO-DEMO");
        estado.AbrirLinhas();
        ASSERT_TRUE(estado.AbrirConfiguracaoDaLinha(104));
        EXPECT_THROW({ TThreadLeitura t(estado); }, AbortoSilencioso);
        EXPECT_EQ(fixture.scalar(QStringLiteral("select mensagem_erro from talvo_pcp.producao_automatica "
                                                "order by id_producao_automatica desc limit 1")),
                  c.erro);
    }
    platform::usarWTClient(nullptr);
    qunsetenv("ClientName");
}

} // namespace
