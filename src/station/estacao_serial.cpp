#include "station/thread_leitura.h"

#include "devices/deteccao_balanca.h"
#include "devices/dispositivos.h"
#include "host/database_routines.h"
#include "platform/operator_dialogs.h"
#include "platform/packet_splitter.h"
#include "station/estado_estacao.h"
#include "station/mensagens_erro.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTcpSocket>
#include <QThread>

namespace {

// Packets arrive with blanks and control characters around them.
QString aparar(const QString &texto)
{
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && texto[inicio].unicode() <= ' ')
        ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= ' ')
        --fim;
    return texto.mid(inicio, fim - inicio);
}

QString caractere(int codigo)
{
    return codigo == 0 ? QString() : QString(QChar(codigo));
}

} // namespace

void TThreadLeitura::IniciarEstacaoSerial()
{
    const double empresa = estado.Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    const QString estacao = NomeEstacao();
    ComPortLeitor = new QSerialPort(&estado);
    // The name keeps the reader's settings apart from the scale's in "PORT.INI".
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    DataPacketLeitor = new platform::PacketSplitter(&estado);
    QObject::connect(DataPacketLeitor, &platform::PacketSplitter::packet, &estado,
                     [est = &estado](const QString &texto) { est->vRetornoComPortLeitor.set(aparar(texto)); });

    Q_Balanca.close();
    Q_Balanca.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(estacao);
    Q_Balanca.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    Q_Balanca.open();
    if (Q_Balanca.isEmpty()) {
        platform::messageBox(QMessageBox::Warning, QStringLiteral("Aviso"),
                             QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."));
        throw AbortoSilencioso{};
    }

    ComPortBalanca = nullptr;
    DataPacketBalanca = new platform::PacketSplitter(&estado);
    QObject::connect(DataPacketBalanca, &platform::PacketSplitter::packet, &estado,
                     [est = &estado](const QString &texto) { est->vRetornoComPortBalanca.set(aparar(texto)); });
    ssClientBalanca = new QTcpSocket(&estado);
    QObject::connect(ssClientBalanca, &QTcpSocket::readyRead, ssClientBalanca, [socket = ssClientBalanca, est = &estado] {
        est->vRetornossClientBalanca.set(QString::fromLatin1(socket->readAll()));
    });

    parametrizado = true;
    parametroPeriferico = CarregarParametrizacaoPeriferico(
        int(empresa), estacao, int(Q_Balanca.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger()));
    if (parametroPeriferico.TerminalSemPortaSerial != 0) {
        platform::messageBox(QMessageBox::Warning, QStringLiteral("Aviso"),
                             QStringLiteral("ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique."));
        throw AbortoSilencioso{};
    }
    CriaListaBalanca();
    SetarConfiguracaoLeitor();
    if (parametroPeriferico.TipoRotinaBalanca == QLatin1String("G"))
        SetarConfiguracaoBalancaGenerica();
    pesagemAtiva = false;
    SetarConfiguracaoBalanca();
}

void TThreadLeitura::CriaListaBalanca()
{
    if (estado.listaBalancaCriada)
        return;
    estado.listaBalancaCriada = true;
    const int empresa = int(estado.Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
    const QString estacao = NomeEstacao();
    Q_ListaBalanca.close();
    Q_ListaBalanca.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa);
    Q_ListaBalanca.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(estacao);
    Q_ListaBalanca.open();
    // Each port's parameters are read into a record of their own, so the
    // reader, the decoder and the scale keep the default item's settings.
    for (; !Q_ListaBalanca.eof(); Q_ListaBalanca.next()) {
        const TParametrizacaoPeriferico item = CarregarParametrizacaoPeriferico(
            empresa, estacao, int(Q_ListaBalanca.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger()));
        if (item.balancaComunicacao == QLatin1String("S")) {
            auto *porta = new QSerialPort(&estado);
            porta->setObjectName(QStringLiteral("ComPortBalanca"));
            estado.FListaDeBalanca.append(porta);
        }
        else if (item.balancaComunicacao == QLatin1String("I"))
            estado.FListaDeBalanca.append(new QTcpSocket(&estado));
    }
}

void TThreadLeitura::SetarConfiguracaoLeitor()
{
    AbrirPortaLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico);
}

void TThreadLeitura::SetarConfiguracaoBalancaGenerica()
{
    const TParametrizacaoPeriferico &p = parametroPeriferico;
    objBalanca.setPosicaoCaracterEstabilizacao(qint16(p.PosicoesInicioEstab));
    objBalanca.setCaracterPesoEstavel(p.CaracterEstab);
    objBalanca.setPosicaoInicioPeso(qint16(p.PosicoesInicioPeso));
    objBalanca.setTamanhoPeso(qint16(p.TamanhoString));
    objBalanca.setCasasDecimaisPeso(qint16(p.NumeroDecimais));
    objBalanca.setUtilizaEstabilizacaoBalanca(qint16(p.UtilizaEstabilizacaoBalanca));
    objBalanca.setQuantidadeVerificacoesPeso(qint16(p.QuantidadeVerificacaoPeso));
    objBalanca.setUtilizaProtocoloPrt1(p.protocoloBalancaPrix == 1);
    objBalanca.setTamanhoBuffer(qint16(p.TamanhoBuffer));
    objBalanca.setCaracterInicioString(p.CaracterInicio);
}

void TThreadLeitura::SetarConfiguracaoBalanca()
{
    if (parametroPeriferico.balancaComunicacao == QLatin1String("S")) {
        FecharDispositivo(ssClientBalanca);
        const int indice = int(Q_Balanca.fieldByName(QStringLiteral("INDICE")).asInteger());
        if (indice < 0 || indice >= estado.FListaDeBalanca.size())
            throw std::runtime_error(QStringLiteral("Balança %1 não encontrada na lista de portas.").arg(indice).toStdString());
        ComPortBalanca = qobject_cast<QSerialPort *>(estado.FListaDeBalanca[indice]);
        if (!ComPortBalanca)
            throw std::runtime_error("A balança padrão não é uma porta serial.");
        DataPacketBalanca->setDevice(ComPortBalanca);
        DataPacketBalanca->setStartString(caractere(parametroPeriferico.CaracterInicio));
        DataPacketBalanca->setStopString(caractere(parametroPeriferico.CaracterFim));
        if (ComPortBalanca->isOpen())
            ComPortBalanca->close();
        AbrirPortaBalanca(ComPortBalanca, parametroPeriferico);
        parametroPeriferico.id_parametro_balanca_item = Q_Balanca.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asVariant();
        DetectarPortaBalanca(parametroPeriferico, *ComPortBalanca);
    } else if (parametroPeriferico.balancaComunicacao == QLatin1String("I") &&
               ssClientBalanca->state() == QAbstractSocket::UnconnectedState) {
        FecharDispositivo(ComPortBalanca);
        AbrirPortaBalanca(ssClientBalanca, parametroPeriferico);
        VerificarConexaoSocket(ssClientBalanca);
    }
}

QString TThreadLeitura::LeituraGenerica(const QString &vString)
{
    if (!pesagemAtiva)
        return QString();
    try {
        Peso_Gravar = 0;
        QThread::msleep(ulong(qMax(0, parametroPeriferico.TempoEspera)));
        objBalanca.processarString(vString);
        Peso_Gravar = double(objBalanca.Peso());
        // One fixed format ("." as decimal point) whatever the workstation's
        // locale, since the box text is read back that way.
        return QString::number(Peso_Gravar, 'g', 15);
    } catch (const std::exception &e) {
        const QString texto = QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:") + QString::fromUtf8(e.what());
        QMetaObject::invokeMethod(&estado, [texto] {
            platform::messageBox(QMessageBox::Critical, QStringLiteral("Erro"), texto);
        }, Qt::QueuedConnection);
        return QString();
    }
}

void TThreadLeitura::PesarCaixa(QString &resultado)
{
    pesagemAtiva = true;
    Sincronizar();
    QElapsedTimer relogio;
    relogio.start();
    const bool rede = parametroPeriferico.balancaComunicacao == QLatin1String("I");
    const auto parar = [this] { return paradaPedida(); };
    HandOver &entrada = rede ? estado.vRetornossClientBalanca : estado.vRetornoComPortBalanca;
    // Only scale text that arrives after the box text weighs the box: the
    // last text of the previous box (a network scale's is never emptied)
    // must not give this box its weight.
    const quint64 anterior = entrada.sequence();
    if (rede)
        objBalanca.descartarLeitura();
    QString w;
    // Each pass decodes the latest scale text; between texts the thread
    // sleeps until a new one, the time limit or a stop request.
    do {
        const quint64 visto = entrada.sequence();
        if (visto != anterior) {
            if (rede) {
                objBalanca.setUltimaLeituraBalanca(QDateTime::currentDateTime());
                w = objBalanca.geraStringLeitura(entrada.get());
            } else {
                w = aparar(entrada.get());
            }
            if (!w.isEmpty())
                w = LeituraGenerica(w);
        }
        if (relogio.elapsed() < vLimite && !paradaPedida())
            entrada.waitNext(visto, parar, int(vLimite - relogio.elapsed()));
    } while (relogio.elapsed() < vLimite && !paradaPedida());

    if (w.isEmpty()) {
        vERRO = mensagens_erro::ERROR_0002;
    } else {
        bool ok = false;
        const double peso = w.toDouble(&ok);
        resultado += QString::number(ok ? peso * 1000 : 0, 'g', 15) + QLatin1Char('g');
    }
    pesagemAtiva = false;
}

void TThreadLeitura::LimparBuffersSerial()
{
    QMetaObject::invokeMethod(
        &estado,
        [leitor = QPointer<QSerialPort>(ComPortLeitor), balanca = QPointer<QSerialPort>(ComPortBalanca)] {
            if (leitor && leitor->isOpen())
                leitor->clear();
            if (balanca && balanca->isOpen())
                balanca->clear();
        },
        Qt::QueuedConnection);
}

void TThreadLeitura::FecharDispositivosSerial()
{
    QMetaObject::invokeMethod(
        &estado,
        [leitor = QPointer<QSerialPort>(ComPortLeitor), balanca = QPointer<QSerialPort>(ComPortBalanca),
         socket = QPointer<QTcpSocket>(ssClientBalanca)] {
            FecharDispositivo(leitor);
            FecharDispositivo(balanca);
            FecharDispositivo(socket);
        },
        Qt::QueuedConnection);
}
