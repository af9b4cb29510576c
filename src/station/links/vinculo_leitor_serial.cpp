#include "station/links/vinculo_leitor_serial.h"

#include "devices/deteccao_balanca.h"
#include "devices/dispositivos.h"
#include "host/database_routines.h"
#include "platform/operator_dialogs.h"
#include "platform/packet_splitter.h"
#include "station/form/estado_estacao.h"
#include "station/links/mensagens_erro.h"
#include "station/thread_leitura.h"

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

TVinculoLeitorSerial::TVinculoLeitorSerial(TThreadLeitura &thread) : TVinculoEsteira(thread) {}

void TVinculoLeitorSerial::Conectar()
{
    TThreadLeitura &t = m_thread;
    TEstadoEstacao *estado = &t.estado;
    const double empresa = estado->Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    const QString estacao = NomeEstacao();
    ComPortLeitor = new QSerialPort(this);
    // The name keeps the reader's settings apart from the scale's in "PORT.INI".
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    DataPacketLeitor = new platform::PacketSplitter(this);
    connect(DataPacketLeitor, &platform::PacketSplitter::packet, this,
            [estado](const QString &texto) { estado->vRetornoComPortLeitor.set(AparaTextoSerial(texto)); });

    t.Q_Balanca.close();
    t.Q_Balanca.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(estacao);
    t.Q_Balanca.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    t.Q_Balanca.open();
    if (t.Q_Balanca.isEmpty()) {
        platform::messageBox(QMessageBox::Warning, QStringLiteral("Aviso"),
                             QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."));
        throw AbortoSilencioso{};
    }

    DataPacketBalanca = new platform::PacketSplitter(this);
    connect(DataPacketBalanca, &platform::PacketSplitter::packet, this,
            [estado](const QString &texto) { estado->vRetornoComPortBalanca.set(AparaTextoSerial(texto)); });
    ssClientBalanca = new QTcpSocket(this);
    connect(ssClientBalanca, &QTcpSocket::readyRead, this, [this, estado] {
        estado->vRetornossClientBalanca.set(QString::fromLatin1(ssClientBalanca->readAll()));
    });

    t.parametrizado = true;
    t.parametroPeriferico = CarregarParametrizacaoPeriferico(
        int(empresa), estacao, int(t.Q_Balanca.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger()));
    if (t.parametroPeriferico.TerminalSemPortaSerial != 0) {
        platform::messageBox(QMessageBox::Warning, QStringLiteral("Aviso"),
                             QStringLiteral("ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique."));
        throw AbortoSilencioso{};
    }
    CriaListaBalanca();
    SetarConfiguracaoLeitor();
    if (t.parametroPeriferico.TipoRotinaBalanca == QLatin1String("G"))
        t.SetarConfiguracaoBalancaGenerica();
    t.pesagemAtiva = false;
    SetarConfiguracaoBalanca();
}

void TVinculoLeitorSerial::CriaListaBalanca()
{
    db::Query &lista = m_thread.Q_ListaBalanca;
    const int empresa = int(m_thread.estado.Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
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
    AbrirPortaLeitor(ComPortLeitor, DataPacketLeitor, m_thread.parametroPeriferico);
}

void TVinculoLeitorSerial::SetarConfiguracaoBalanca()
{
    TParametrizacaoPeriferico &parametros = m_thread.parametroPeriferico;
    if (parametros.balancaComunicacao == QLatin1String("S")) {
        const int indice = int(m_thread.Q_Balanca.fieldByName(QStringLiteral("INDICE")).asInteger());
        if (indice < 0 || indice >= FListaDeBalanca.size())
            throw std::runtime_error(QStringLiteral("Balança %1 não encontrada na lista de portas.").arg(indice).toStdString());
        ComPortBalanca = qobject_cast<QSerialPort *>(FListaDeBalanca[indice]);
        if (!ComPortBalanca)
            throw std::runtime_error("A balança padrão não é uma porta serial.");
        DataPacketBalanca->setDevice(ComPortBalanca);
        DataPacketBalanca->setStartString(caractere(parametros.CaracterInicio));
        DataPacketBalanca->setStopString(caractere(parametros.CaracterFim));
        AbrirPortaBalanca(ComPortBalanca, parametros);
        parametros.id_parametro_balanca_item = m_thread.Q_Balanca.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asVariant();
        DetectarPortaBalanca(parametros, *ComPortBalanca);
    } else if (parametros.balancaComunicacao == QLatin1String("I")) {
        AbrirPortaBalanca(ssClientBalanca, parametros);
        VerificarConexaoSocket(ssClientBalanca);
    }
}

void TVinculoLeitorSerial::Desconectar()
{
    m_thread.pesagemAtiva = false;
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
    TThreadLeitura &t = m_thread;
    const QString leitura = t.estado.vRetornoComPortLeitor.waitNotEmpty([&t] { return t.paradaPedida(); }).trimmed();
    if (leitura.isEmpty())
        return QString();
    QString resultado = leitura;
    if (leitura.size() != 25) {
        resultado = placeholderLeitor;
        t.vERRO = mensagens_erro::ERROR_0019 + QStringLiteral(": ") + leitura;
    }
    if (resultado != placeholderLeitor) {
        t.FNumeroCaixa = resultado.mid(9, 10);
        if (t.FNumeroCaixa.isEmpty() || t.FNumeroCaixa == QLatin1String("0000000000"))
            t.vERRO = mensagens_erro::ERROR_0001;
        if (t.vERRO.isEmpty()) {
            bool ok = false;
            const double numero = t.FNumeroCaixa.toDouble(&ok);
            t.Q_Aux.clearSql();
            t.Q_Aux.addLine(QStringLiteral("select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra from talvo_pcp.pre_Etiqueta pe where pe.id_pre_etiqueta = :id_pre_etiqueta"));
            t.Q_Aux.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(ok ? numero : 0);
            t.Q_Aux.open();
            if (t.Q_Aux.isEmpty()) {
                t.vERRO = mensagens_erro::ERROR_0004;
            } else {
                t.vLinhaProducao = int(t.Q_Aux.fieldByName(QStringLiteral("id_linha_producao")).asInteger());
                t.PreEtiquetaEncontrada();
            }
        }
        if (t.vERRO.isEmpty()) {
            if (t.AbrirLinhaProducao(t.vLinhaProducao)) {
                t.vLimite = int(t.Q_LinhaProducao.fieldByName(QStringLiteral("timeout_pesagem")).asInteger());
                t.vImprimiEtiquetaErro = int(t.Q_LinhaProducao.fieldByName(QStringLiteral("imprime_etiqueta_erro")).asInteger());
            } else {
                t.vERRO = mensagens_erro::ERROR_0014;
            }
        }
        if (t.vERRO.isEmpty())
            t.PesarCaixa(resultado);
    }
    LimparBuffersSerial();
    return resultado;
}
