// Opening and closing the station's devices: serial ports on pseudo-terminal
// pairs, "PORT.INI" in the work folder, and network scales on loopback.
#include "devices/dispositivos.h"
#include "devices/pasta_dispositivos.h"
#include "pasta_temporaria_isolada.h"
#include "platform/packet_splitter.h"
#include "support/pty_pair.h"
#include "support/dialog_recorder.h"

#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

const QString Advertencia = QStringLiteral(".:: Advertência ::.");

QString Indisponivel(const QString &porta)
{
    return QStringLiteral("Porta de Comunicação parametrizada \"%1\" não existe ou está indisponível.").arg(porta);
}

class Dispositivos : public testing::Test {
protected:
    QString portIni() const { return QDir(pasta.caminho()).filePath(QStringLiteral("VANDRELO/PORT.INI")); }

    PastaTemporariaIsolada pasta;
    DialogRecorder dialogos;
};

} // namespace

TEST_F(Dispositivos, WorkFolderIsCreatedUnderTheTemporaryFolder)
{
    const QString esperado = QDir(pasta.caminho()).filePath(QStringLiteral("VANDRELO")) + QLatin1Char('/');
    EXPECT_EQ(PastaTemporaria(), esperado);
    EXPECT_TRUE(QDir(esperado).exists());
}

TEST_F(Dispositivos, ScaleLineSettingsFollowTheTables)
{
    struct Caso {
        qint32 bitsSegundos;
        qint32 bitsDados;
        double bitsParada;
        TParidadePeriferico paridade;
        TControleFluxo fluxo;
        qint32 taxaEsperada;
        QSerialPort::DataBits dadosEsperados;
        QSerialPort::StopBits paradaEsperada;
        QSerialPort::Parity paridadeEsperada;
        QSerialPort::FlowControl fluxoEsperado;
    };
    const Caso casos[] = {
        {115200, 7, 1, ppPar, cfHardware, 115200, QSerialPort::Data7, QSerialPort::OneStop, QSerialPort::EvenParity,
         QSerialPort::HardwareControl},
        {4800, 5, 1.5, ppImpar, cfSoftware, 4800, QSerialPort::Data5, QSerialPort::OneAndHalfStop,
         QSerialPort::OddParity, QSerialPort::SoftwareControl},
        {256000, 9, 0, ppMarca, cfNenhum, 256000, QSerialPort::Data8, QSerialPort::TwoStop, QSerialPort::MarkParity,
         QSerialPort::NoFlowControl},
        {12345, 4, 3, ppEspaco, cfNenhum, 9600, QSerialPort::Data8, QSerialPort::TwoStop, QSerialPort::SpaceParity,
         QSerialPort::NoFlowControl},
        {110, 6, 2, ppNenhum, cfNenhum, 110, QSerialPort::Data6, QSerialPort::TwoStop, QSerialPort::NoParity,
         QSerialPort::NoFlowControl},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.bitsSegundos);
        QSerialPort porta;
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.PortaComunicacao = QStringLiteral("COM12");
        p.BitsSegundos = c.bitsSegundos;
        p.BitsDados = c.bitsDados;
        p.BitsParada = c.bitsParada;
        p.Paridade = c.paridade;
        p.ControleFluxo = c.fluxo;
        dialogos.dialogs.clear();

        EXPECT_FALSE(AbrirPortaBalanca(&porta, p));
        EXPECT_EQ(porta.baudRate(), c.taxaEsperada);
        EXPECT_EQ(porta.dataBits(), c.dadosEsperados);
        EXPECT_EQ(porta.stopBits(), c.paradaEsperada);
        EXPECT_EQ(porta.parity(), c.paridadeEsperada);
        EXPECT_EQ(porta.flowControl(), c.fluxoEsperado);
        // A Windows name does not exist here.
        ASSERT_EQ(dialogos.dialogs.size(), 1);
        EXPECT_EQ(dialogos.dialogs[0].kind, QStringLiteral("warning"));
        EXPECT_EQ(dialogos.dialogs[0].caption, Advertencia);
        EXPECT_EQ(dialogos.dialogs[0].text, Indisponivel(QStringLiteral("COM12")));
    }
}

TEST_F(Dispositivos, ReaderAcceptsOnlyItsBaudRates)
{
    PtyPair pty;
    ASSERT_TRUE(pty.pronto()) << qPrintable(pty.erro());
    const std::pair<qint32, qint32> casos[] = {{4800, 4800}, {38400, 38400}, {14400, 14400},
                                               {115200, 9600}, {1200, 9600},  {0, 9600}};
    for (const auto &[pedida, esperada] : casos) {
        SCOPED_TRACE(pedida);
        QSerialPort porta;
        platform::PacketSplitter pacote;
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.PortaComunicacaoLeitor = pty.ponta();
        p.BitsSegundosLeitor = pedida;
        p.BitsDadosLeitor = 8;
        p.BitsParadaLeitor = 1;
        AbrirPortaLeitor(&porta, &pacote, p);
        EXPECT_EQ(porta.baudRate(), esperada);
        porta.close();
    }
}

TEST_F(Dispositivos, ClosingAConnectedPortStoresItsSettingsForAnUnparametrisedStation)
{
    PtyPair pty;
    ASSERT_TRUE(pty.pronto()) << qPrintable(pty.erro());

    QSerialPort nunca;
    FecharDispositivo(&nunca);
    EXPECT_FALSE(QFile::exists(portIni()));

    {
        QSerialPort porta;
        platform::PacketSplitter pacote;
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.PortaComunicacaoLeitor = pty.ponta();
        p.BitsSegundosLeitor = 19200;
        p.BitsDadosLeitor = 7;
        p.BitsParadaLeitor = 2;
        p.ParidadeLeitor = ppPar;
        ASSERT_TRUE(AbrirPortaLeitor(&porta, &pacote, p));
        FecharDispositivo(&porta);
        EXPECT_FALSE(porta.isOpen());
    }
    ASSERT_TRUE(QFile::exists(portIni()));

    const TParametrizacaoPeriferico semParametros;
    // The scale port takes the stored settings but has no name to open.
    QSerialPort balanca;
    EXPECT_FALSE(AbrirPortaBalanca(&balanca, semParametros));
    EXPECT_FALSE(balanca.isOpen());
    EXPECT_EQ(balanca.portName(), pty.ponta());
    EXPECT_EQ(balanca.baudRate(), 19200);

    // The reader port takes name and settings and is opened.
    QSerialPort leitor;
    platform::PacketSplitter pacote;
    ASSERT_TRUE(AbrirPortaLeitor(&leitor, &pacote, semParametros));
    EXPECT_TRUE(leitor.isOpen());
    EXPECT_EQ(leitor.portName(), pty.ponta());
    EXPECT_EQ(leitor.baudRate(), 19200);
    EXPECT_EQ(leitor.dataBits(), QSerialPort::Data7);
    EXPECT_EQ(leitor.stopBits(), QSerialPort::TwoStop);
    EXPECT_EQ(leitor.parity(), QSerialPort::EvenParity);
    EXPECT_EQ(pacote.device(), &leitor);
    EXPECT_TRUE(dialogos.dialogs.isEmpty());
}

TEST_F(Dispositivos, UnavailableReaderPortsAreReported)
{
    QSerialPort porta;
    platform::PacketSplitter pacote;
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacaoLeitor = QStringLiteral("/dev/nao-existe-0");
    EXPECT_FALSE(AbrirPortaLeitor(&porta, &pacote, p));
    EXPECT_FALSE(porta.isOpen());
    ASSERT_EQ(dialogos.dialogs.size(), 1);
    EXPECT_EQ(dialogos.dialogs[0].text, Indisponivel(QStringLiteral("/dev/nao-existe-0")));
}

TEST_F(Dispositivos, OtherDevicesAreUnknown)
{
    QObject outro;
    QTcpSocket socket;
    platform::PacketSplitter pacote;
    EXPECT_FALSE(AbrirPortaBalanca(&outro, TParametrizacaoPeriferico()));
    EXPECT_FALSE(AbrirPortaLeitor(&socket, &pacote, TParametrizacaoPeriferico()));
    ASSERT_EQ(dialogos.dialogs.size(), 2);
    for (const platform::OperatorDialog &d : dialogos.dialogs) {
        EXPECT_EQ(d.caption, Advertencia);
        EXPECT_EQ(d.text, QStringLiteral("Dispositivo desconhecido.\nEntre em contato com o suporte técnico!"));
    }
}

TEST_F(Dispositivos, NetworkScaleConnectsAndCloses)
{
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = servidor.serverPort();

    QTcpSocket socket;
    EXPECT_FALSE(AbrirPortaBalanca(&socket, p));
    EXPECT_TRUE(VerificarConexaoSocket(&socket));
    ASSERT_TRUE(servidor.hasPendingConnections() || servidor.waitForNewConnection(3000));
    QTcpSocket *conexao = servidor.nextPendingConnection();
    ASSERT_NE(conexao, nullptr);

    FecharDispositivo(&socket);
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(conexao->state() == QAbstractSocket::UnconnectedState || conexao->waitForDisconnected(3000));
    EXPECT_TRUE(dialogos.dialogs.isEmpty());
}

TEST_F(Dispositivos, NetworkScaleThatDoesNotAnswerIsReported)
{
    quint16 porta = 0;
    {
        QTcpServer fechado;
        ASSERT_TRUE(fechado.listen(QHostAddress::LocalHost, 0));
        porta = fechado.serverPort();
    }
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = porta;
    QTcpSocket socket;
    AbrirPortaBalanca(&socket, p);
    EXPECT_FALSE(VerificarConexaoSocket(&socket));
    ASSERT_FALSE(dialogos.dialogs.isEmpty());
    EXPECT_EQ(dialogos.dialogs.last().caption, Advertencia);
    EXPECT_EQ(dialogos.dialogs.last().text.toStdString(),
              Indisponivel(QStringLiteral("127.0.0.1:%1").arg(porta)).toStdString());
}

TEST_F(Dispositivos, ClosingAServerDisconnectsItsClients)
{
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    QTcpSocket cliente;
    cliente.connectToHost(QHostAddress::LocalHost, servidor.serverPort());
    ASSERT_TRUE(cliente.waitForConnected(3000));
    ASSERT_TRUE(servidor.waitForNewConnection(3000));
    ASSERT_NE(servidor.nextPendingConnection(), nullptr);

    FecharDispositivo(&servidor);
    EXPECT_FALSE(servidor.isListening());
    EXPECT_TRUE(cliente.state() == QAbstractSocket::UnconnectedState || cliente.waitForDisconnected(3000));
}
