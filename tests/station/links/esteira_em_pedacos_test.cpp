// The conveyor simulator sends its boxes in pieces of random size, as a busy
// plant network delivers them, to a station on the demo's Torfresma line
// 102: every box is one row and one reply.
#include "../esteira_torfresma.h"

#include "station/box/mensagens_erro.h"
#include "station/links/vinculo_servidor_esteira.h"

#include <QProcess>
#include <QTest>

namespace {

TEST_F(EsteiraTorfresma, CaixasEmPedacosAoAcasoSaoUmaLinhaEUmaRespostaCada)
{
    ASSERT_NO_FATAL_FAILURE(iniciar(pasta.filePath(QStringLiteral("impressora.zpl"))));
    auto *servidor = qobject_cast<TVinculoServidorEsteira *>(thread->vinculo());
    QStringList argumentos = {QStringLiteral("--port"), QString::number(servidor->portaEscuta()), QStringLiteral("--interval"),
                              QStringLiteral("3000"), QStringLiteral("--max-segment"), QStringLiteral("6"),
                              QStringLiteral("--seed"), QStringLiteral("29")};
    QStringList caixas;
    // Pre-labels that do not exist: each box is refused and answered.
    for (int n = 1; n <= 10; ++n)
        caixas << QString::fromLatin1(testsupport::textoCaixa("101", QByteArray::number(9800000 + n), "05", "12345"));
    QProcess esteira;
    esteira.start(QStringLiteral(TALVO_BIN_DIR "/talvo-conveyor-sim"), argumentos + caixas);
    ASSERT_TRUE(esteira.waitForStarted(5000));
    // The simulator works in blocking calls; the station's sockets need this
    // loop running meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return esteira.state() == QProcess::NotRunning; }, 120000));
    const QString saida = QString::fromLatin1(esteira.readAllStandardOutput());
    EXPECT_EQ(esteira.exitCode(), 0) << qPrintable(saida);
    EXPECT_EQ(saida.count(QStringLiteral("answer 400: ") + mensagens_erro::ERROR_0004.left(10)), caixas.size()) << qPrintable(saida);
    EXPECT_EQ(saida.count(QLatin1String("no answer")), 0) << qPrintable(saida);
    // The pieces were pieces.
    EXPECT_EQ(saida.count(QLatin1String("in 1 pieces")), 0) << qPrintable(saida);

    const QList<LinhaProducao> linhas = aguardarLog(int(caixas.size()));
    ASSERT_EQ(linhas.size(), caixas.size());
    for (qsizetype i = 0; i < caixas.size(); ++i) {
        EXPECT_EQ(linhas[i].stringPlc, caixas[i]);
        EXPECT_EQ(linhas[i].mensagem, mensagens_erro::ERROR_0004);
    }
    EXPECT_TRUE(thread->isRunning());
}

} // namespace
