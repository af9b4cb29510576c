#include "devices/dispositivos.h"

#include "devices/aviso_dispositivo.h"
#include "devices/configuracao_linha_serial.h"
#include "devices/configuracao_porta.h"
#include "devices/nome_porta_serial.h"
#include "devices/pasta_dispositivos.h"
#include "platform/packet_splitter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace {

const QString ArquivoPortas = QStringLiteral("PORT.INI");
// A socket that failed to connect no longer reports the endpoint it was
// given, so the scale's host and port are kept on the socket for the warning.
const char *const PropriedadeHost = "talvoHostBalanca";
const char *const PropriedadePorta = "talvoPortaBalanca";

void AvisoDispositivoDesconhecido()
{
    AvisoDispositivo(QStringLiteral("Dispositivo desconhecido.\nEntre em contato com o suporte técnico!"));
}

bool AbrirSerial(QSerialPort &porta)
{
    if (!porta.open(QIODevice::ReadWrite))
        return false;
    porta.clear();
    return true;
}

// Lets the user interface run for a while, so a connecting socket is served.
void AguardarProcessandoEventos(int milissegundos)
{
    QEventLoop espera;
    QTimer::singleShot(milissegundos, &espera, &QEventLoop::quit);
    espera.exec();
    QCoreApplication::processEvents();
}

} // namespace

void FecharDispositivo(QObject *dispositivo)
{
    if (auto *porta = qobject_cast<QSerialPort *>(dispositivo)) {
        if (!porta->isOpen())
            return;
        GravarConfiguracaoPorta(porta, QString(), ArquivoPortas);
        porta->clear();
        porta->close();
    } else if (auto *cliente = qobject_cast<QTcpSocket *>(dispositivo)) {
        if (cliente->state() == QAbstractSocket::UnconnectedState)
            return;
        cliente->disconnectFromHost();
        cliente->close();
    } else if (auto *servidor = qobject_cast<QTcpServer *>(dispositivo)) {
        if (!servidor->isListening())
            return;
        // Accepted connections are the server's children.
        for (QTcpSocket *conexao : servidor->findChildren<QTcpSocket *>()) {
            conexao->disconnectFromHost();
            conexao->close();
        }
        servidor->close();
    }
}

bool PortaSerialDisponivel(const QString &nome)
{
    const QString caminho = CaminhoPortaSerial(nome);
    if (caminho.isEmpty())
        return false;
    // Busy means what the open will meet: the serial port's own lock and
    // exclusive mode, held by this process or another one.
    QSerialPort prova;
    prova.setPortName(caminho);
    if (!prova.open(QIODevice::ReadWrite))
        return false;
    prova.close();
    return true;
}

bool AbrirPortaBalanca(QObject *dispositivo, const TParametrizacaoPeriferico &parametros)
{
    PastaTemporaria();
    FecharDispositivo(dispositivo);

    if (auto *porta = qobject_cast<QSerialPort *>(dispositivo)) {
        if (parametros.Parametrizado) {
            porta->setPortName(CaminhoPortaSerial(parametros.PortaComunicacao));
            ConfigurarLinhaBalanca(*porta, parametros);
        } else {
            CarregarConfiguracaoPorta(*porta, QString(), ArquivoPortas);
        }
        if (parametros.PortaComunicacao.isEmpty())
            return false;
        if (!PortaSerialDisponivel(parametros.PortaComunicacao)) {
            AvisoPortaIndisponivel(parametros.PortaComunicacao);
            return false;
        }
        return AbrirSerial(*porta);
    }

    if (auto *socket = qobject_cast<QTcpSocket *>(dispositivo)) {
        socket->abort();
        socket->close();
        QThread::msleep(250);
        socket->setProperty(PropriedadeHost, parametros.balancaIP);
        socket->setProperty(PropriedadePorta, parametros.balancaIpPorta);
        socket->connectToHost(parametros.balancaIP, parametros.balancaIpPorta);
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            AvisoDispositivo(QStringLiteral("Não foi possível abrir a porta de comunicação \"%1:%2\n%3")
                                 .arg(parametros.balancaIP)
                                 .arg(parametros.balancaIpPorta)
                                 .arg(socket->errorString()));
        }
        return false;
    }

    AvisoDispositivoDesconhecido();
    return false;
}

bool AbrirPortaLeitor(QObject *dispositivo, platform::PacketSplitter *pacote, TParametrizacaoPeriferico parametros)
{
    PastaTemporaria();
    FecharDispositivo(dispositivo);

    auto *porta = qobject_cast<QSerialPort *>(dispositivo);
    if (!porta) {
        AvisoDispositivoDesconhecido();
        return false;
    }
    if (!parametros.Parametrizado) {
        CarregarConfiguracaoPorta(*porta, QString(), ArquivoPortas);
        parametros.PortaComunicacaoLeitor = LocalizacaoPortaSerial(*porta);
    }
    if (!PortaSerialDisponivel(parametros.PortaComunicacaoLeitor)) {
        AvisoPortaIndisponivel(parametros.PortaComunicacaoLeitor);
        return false;
    }
    if (parametros.Parametrizado) {
        porta->setPortName(CaminhoPortaSerial(parametros.PortaComunicacaoLeitor));
        ConfigurarLinhaLeitor(*porta, parametros);
    }
    if (pacote) {
        pacote->setDevice(porta);
        pacote->setStartString(parametros.StringInicioLeitor);
        pacote->setStopString(parametros.StringFimLeitor);
    }
    return AbrirSerial(*porta);
}

bool VerificarConexaoSocket(QTcpSocket *socket)
{
    AguardarProcessandoEventos(300);
    AguardarProcessandoEventos(300);
    if (socket->state() == QAbstractSocket::ConnectedState)
        return true;
    AvisoPortaIndisponivel(QStringLiteral("%1:%2")
                               .arg(socket->property(PropriedadeHost).toString())
                               .arg(socket->property(PropriedadePorta).toUInt()));
    return false;
}
