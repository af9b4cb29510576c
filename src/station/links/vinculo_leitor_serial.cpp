#include "station/links/vinculo_leitor_serial.h"

#include "devices/deteccao_balanca.h"
#include "devices/dispositivos.h"
#include "host/database_routines.h"
#include "platform/operator_dialogs.h"
#include "platform/packet_splitter.h"
#include "db/query.h"
#include "station/links/execucao_vinculo.h"
#include "station/links/mensagens_erro.h"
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

TVinculoLeitorSerial::TVinculoLeitorSerial(TExecucaoVinculo &execucao) : TVinculoEsteira(execucao) {}

void TVinculoLeitorSerial::Conectar()
{
    TExecucaoVinculo &t = m_execucao;
    TRetornosVinculo *retornos = &t.retornos();
    const double empresa = t.linhaSelecionada().fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    const QString estacao = NomeEstacao();
    ComPortLeitor = new QSerialPort(this);
    // The name keeps the reader's settings apart from the scale's in "PORT.INI".
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    DataPacketLeitor = new platform::PacketSplitter(this);
    connect(DataPacketLeitor, &platform::PacketSplitter::packet, this,
            [retornos](const QString &texto) { retornos->vRetornoComPortLeitor.set(AparaTextoSerial(texto)); });

    db::Query &balancas = t.balancasDaEstacao();
    balancas.close();
    balancas.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(estacao);
    balancas.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    balancas.open();
    if (balancas.isEmpty()) {
        platform::messageBox(QMessageBox::Warning, QStringLiteral("Aviso"),
                             QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."));
        throw AbortoSilencioso{};
    }

    DataPacketBalanca = new platform::PacketSplitter(this);
    connect(DataPacketBalanca, &platform::PacketSplitter::packet, this,
            [retornos](const QString &texto) { retornos->vRetornoComPortBalanca.set(AparaTextoSerial(texto)); });
    ssClientBalanca = new QTcpSocket(this);
    connect(ssClientBalanca, &QTcpSocket::readyRead, this, [this, retornos] {
        retornos->vRetornossClientBalanca.set(QString::fromLatin1(ssClientBalanca->readAll()));
    });

    m_parametros = &t.Parametrizar(CarregarParametrizacaoPeriferico(
        int(empresa), estacao, int(balancas.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger())));
    if (m_parametros->TerminalSemPortaSerial != 0) {
        platform::messageBox(QMessageBox::Warning, QStringLiteral("Aviso"),
                             QStringLiteral("ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique."));
        throw AbortoSilencioso{};
    }
    CriaListaBalanca();
    SetarConfiguracaoLeitor();
    SetarConfiguracaoBalanca();
}

void TVinculoLeitorSerial::CriaListaBalanca()
{
    db::Query &lista = m_execucao.portasDeBalanca();
    const int empresa = int(m_execucao.linhaSelecionada().fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
    const QString estacao = NomeEstacao();
    lista.close();
    lista.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa);
    lista.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(estacao);
    lista.open();
    // Each port's parameters are read into a record of their own, so the
    // reader, the decoder and the scale keep the default item's settings.
    for (; !lista.eof(); lista.next()) {
        const TParametrizacaoPeriferico item = CarregarParametrizacaoPeriferico(
            empresa, estacao, int(lista.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger()));
        if (item.balancaComunicacao == QLatin1String("S")) {
            auto *porta = new QSerialPort(this);
            porta->setObjectName(QStringLiteral("ComPortBalanca"));
            FListaDeBalanca.append(porta);
        } else if (item.balancaComunicacao == QLatin1String("I"))
            FListaDeBalanca.append(new QTcpSocket(this));
    }
}

void TVinculoLeitorSerial::SetarConfiguracaoLeitor()
{
    AbrirPortaLeitor(ComPortLeitor, DataPacketLeitor, *m_parametros);
}

void TVinculoLeitorSerial::SetarConfiguracaoBalanca()
{
    TParametrizacaoPeriferico &parametros = *m_parametros;
    db::Query &balancas = m_execucao.balancasDaEstacao();
    if (parametros.balancaComunicacao == QLatin1String("S")) {
        const int indice = int(balancas.fieldByName(QStringLiteral("INDICE")).asInteger());
        if (indice < 0 || indice >= FListaDeBalanca.size())
            throw std::runtime_error(QStringLiteral("Balança %1 não encontrada na lista de portas.").arg(indice).toStdString());
        ComPortBalanca = qobject_cast<QSerialPort *>(FListaDeBalanca[indice]);
        if (!ComPortBalanca)
            throw std::runtime_error("A balança padrão não é uma porta serial.");
        DataPacketBalanca->setDevice(ComPortBalanca);
        DataPacketBalanca->setStartString(caractere(parametros.CaracterInicio));
        DataPacketBalanca->setStopString(caractere(parametros.CaracterFim));
        AbrirPortaBalanca(ComPortBalanca, parametros);
        parametros.id_parametro_balanca_item = balancas.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asVariant();
        DetectarPortaBalanca(parametros, *ComPortBalanca);
    } else if (parametros.balancaComunicacao == QLatin1String("I")) {
        AbrirPortaBalanca(ssClientBalanca, parametros);
        VerificarConexaoSocket(ssClientBalanca);
    }
}

void TVinculoLeitorSerial::Desconectar()
{
    m_execucao.InterromperPesagem();
    FecharDispositivo(ComPortLeitor);
    FecharDispositivo(ComPortBalanca);
    FecharDispositivo(ssClientBalanca);
}

void TVinculoLeitorSerial::LimparBuffersSerial()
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

QString TVinculoLeitorSerial::LerRetornoEsteira()
{
    TExecucaoVinculo &t = m_execucao;
    const QString leitura = t.retornos().vRetornoComPortLeitor.waitNotEmpty([&t] { return t.paradaPedida(); }).trimmed();
    if (leitura.isEmpty())
        return QString();
    QString resultado = leitura;
    if (leitura.size() != 25) {
        resultado = placeholderLeitor;
        t.definirErro(mensagens_erro::ERROR_0019 + QStringLiteral(": ") + leitura);
    }
    if (resultado != placeholderLeitor) {
        const QString numeroCaixa = resultado.mid(9, 10);
        t.definirNumeroCaixa(numeroCaixa);
        if (numeroCaixa.isEmpty() || numeroCaixa == QLatin1String("0000000000"))
            t.definirErro(mensagens_erro::ERROR_0001);
        if (t.semErro())
            t.LocalizarPreEtiqueta(TExecucaoVinculo::ChavePreEtiqueta::Numero, numeroCaixa);
        if (t.semErro())
            t.PesarCaixa(resultado);
    }
    LimparBuffersSerial();
    return resultado;
}
