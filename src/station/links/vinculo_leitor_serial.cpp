#include "station/links/vinculo_leitor_serial.h"

#include "devices/deteccao_balanca.h"
#include "devices/dispositivos.h"
#include "platform/packet_splitter.h"
#include "station/links/caixa_lida.h"
#include "station/links/execucao_vinculo.h"
#include "station/links/retornos_vinculo.h"

#include <QSerialPort>
#include <QTcpSocket>

namespace {

// What the reader's text becomes when it is not one pre-label code.
const QString placeholderLeitor = QString(29, QLatin1Char('0')) + QLatin1Char('g');

QString caractere(int codigo)
{
    return codigo == 0 ? QString() : QString(QChar(codigo));
}

} // namespace

QString AparaTextoSerial(const QString &texto)
{
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && texto[inicio].unicode() <= ' ')
        ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= ' ')
        --fim;
    return texto.mid(inicio, fim - inicio);
}

TVinculoLeitorSerial::TVinculoLeitorSerial(TExecucaoVinculo &execucao, Balancas balancas)
    : TVinculoEsteira(execucao), m_balancas(std::move(balancas))
{
}

void TVinculoLeitorSerial::Conectar()
{
    TRetornosVinculo *retornos = &m_execucao.retornos();
    ComPortLeitor = new QSerialPort(this);
    // The name keeps the reader's settings apart from the scale's in "PORT.INI".
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    DataPacketLeitor = new platform::PacketSplitter(this);
    connect(DataPacketLeitor, &platform::PacketSplitter::packet, this,
            [retornos](const QString &texto) { retornos->vRetornoComPortLeitor.set(AparaTextoSerial(texto)); });

    DataPacketBalanca = new platform::PacketSplitter(this);
    connect(DataPacketBalanca, &platform::PacketSplitter::packet, this,
            [retornos](const QString &texto) { retornos->vRetornoComPortBalanca.set(AparaTextoSerial(texto)); });
    ssClientBalanca = new QTcpSocket(this);
    connect(ssClientBalanca, &QTcpSocket::readyRead, this, [this, retornos] {
        retornos->vRetornossClientBalanca.set(QString::fromLatin1(ssClientBalanca->readAll()));
    });

    CriaListaBalanca();
    SetarConfiguracaoLeitor();
    SetarConfiguracaoBalanca();
}

void TVinculoLeitorSerial::CriaListaBalanca()
{
    for (const QString &comunicacao : std::as_const(m_balancas.comunicacoes)) {
        if (comunicacao == QLatin1String("S")) {
            auto *porta = new QSerialPort(this);
            porta->setObjectName(QStringLiteral("ComPortBalanca"));
            FListaDeBalanca.append(porta);
        } else if (comunicacao == QLatin1String("I"))
            FListaDeBalanca.append(new QTcpSocket(this));
    }
}

void TVinculoLeitorSerial::SetarConfiguracaoLeitor()
{
    AbrirPortaLeitor(ComPortLeitor, DataPacketLeitor, m_balancas.parametros);
}

void TVinculoLeitorSerial::SetarConfiguracaoBalanca()
{
    const TParametrizacaoPeriferico &parametros = m_balancas.parametros;
    if (parametros.balancaComunicacao == QLatin1String("S")) {
        const int indice = m_balancas.indicePadrao;
        if (indice < 0 || indice >= FListaDeBalanca.size())
            throw std::runtime_error(QStringLiteral("Balança %1 não encontrada na lista de portas.").arg(indice).toStdString());
        ComPortBalanca = qobject_cast<QSerialPort *>(FListaDeBalanca[indice]);
        if (!ComPortBalanca)
            throw std::runtime_error("A balança padrão não é uma porta serial.");
        DataPacketBalanca->setDevice(ComPortBalanca);
        DataPacketBalanca->setStartString(caractere(parametros.CaracterInicio));
        DataPacketBalanca->setStopString(caractere(parametros.CaracterFim));
        AbrirPortaBalanca(ComPortBalanca, parametros);
        DetectarPortaBalanca(parametros, *ComPortBalanca);
    } else if (parametros.balancaComunicacao == QLatin1String("I")) {
        AbrirPortaBalanca(ssClientBalanca, parametros);
        VerificarConexaoSocket(ssClientBalanca);
    }
}

void TVinculoLeitorSerial::Desconectar()
{
    FecharDispositivo(ComPortLeitor);
    FecharDispositivo(ComPortBalanca);
    FecharDispositivo(ssClientBalanca);
}

void TVinculoLeitorSerial::Pronto()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (ComPortLeitor->isOpen())
                ComPortLeitor->clear();
            if (ComPortBalanca && ComPortBalanca->isOpen())
                ComPortBalanca->clear();
        },
        Qt::QueuedConnection);
}

TLeituraEsteira TVinculoLeitorSerial::LerRetornoEsteira(const TTextosAnteriores &)
{
    TExecucaoVinculo &t = m_execucao;
    const QString leitura = t.retornos().vRetornoComPortLeitor.waitNotEmpty([&t] { return t.paradaPedida(); }).trimmed();
    TLeituraEsteira lida;
    if (leitura.isEmpty())
        return lida;
    if (leitura.size() != 25) {
        lida.texto = placeholderLeitor;
        lida.falha = FalhaEsteira::LayoutEtiqueta;
        lida.causa = leitura;
        return lida;
    }
    lida.caixa = lerCodigoCaixa(leitura);
    // A code whose product or pieces are no whole number is no box: refused
    // on its own, and the line goes on.
    if (lida.caixa->motivoNumerosInvalidos) {
        lida.falha = FalhaEsteira::NaoCaixa;
        lida.causa = *lida.caixa->motivoNumerosInvalidos;
        return lida;
    }
    lida.tipoChave = TLeituraEsteira::Chave::Numero;
    lida.chave = lida.caixa->preEtiqueta;
    if (lida.chave.isEmpty() || lida.chave == QLatin1String("0000000000"))
        lida.falha = FalhaEsteira::SemPreEtiqueta;
    return lida;
}
