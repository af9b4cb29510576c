// A network scale: the simulator's frames through the socket into the decoder.
#include "devices/dispositivos.h"
#include "devices/rotina_balanca.h"
#include "support/pty_pair.h"
#include "simulador.h"
#include "support/dialog_recorder.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <gtest/gtest.h>

TEST(BalancaRede, FramesFromTheSimulatorDecodeToAStableWeight)
{
    DialogRecorder dialogos;
    QProcess simulador;
    simulador.start(Simulador("talvo-netscale-sim"),
                    {QStringLiteral("--frame"), QStringLiteral("\\x02E002500\\r\\n"), QStringLiteral("--interval"),
                     QStringLiteral("20")});
    ASSERT_TRUE(simulador.waitForReadyRead(5000));
    const QString anuncio = QString::fromLatin1(simulador.readLine()).trimmed();
    ASSERT_TRUE(anuncio.startsWith(QStringLiteral("listening on "))) << qPrintable(anuncio);

    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaComunicacao = QStringLiteral("I");
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = quint16(anuncio.section(QLatin1Char(' '), 2).toUInt());
    QTcpSocket socket;
    AbrirPortaBalanca(&socket, p);
    ASSERT_TRUE(VerificarConexaoSocket(&socket));

    TBalanca balanca;
    balanca.setCaracterInicioString(2);
    balanca.setTamanhoBuffer(9);
    balanca.setPosicaoCaracterEstabilizacao(1);
    balanca.setCaracterPesoEstavel(QStringLiteral("E"));
    balanca.setPosicaoInicioPeso(2);
    balanca.setTamanhoPeso(6);
    balanca.setCasasDecimaisPeso(3);
    balanca.setUtilizaEstabilizacaoBalanca(1);
    int quadros = 0;
    while (quadros < 3 && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(3000))) {
        const QString quadro = balanca.geraStringLeitura(QString::fromLatin1(socket.readAll()));
        if (quadro.isEmpty())
            continue;
        EXPECT_EQ(quadro, QStringLiteral("E002500\r\n"));
        balanca.processarString(quadro);
        ++quadros;
    }
    EXPECT_EQ(quadros, 3);
    EXPECT_DOUBLE_EQ(static_cast<double>(balanca.Peso()), 2.5);
    EXPECT_TRUE(balanca.PesoEstavel());
    EXPECT_LE(balanca.StringSerial().size(), 200);

    FecharDispositivo(&socket);
    simulador.kill();
    simulador.waitForFinished(3000);
    EXPECT_TRUE(dialogos.dialogs.isEmpty());
}
