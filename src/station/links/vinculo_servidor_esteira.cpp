#include "station/links/vinculo_servidor_esteira.h"

#include "platform/operator_dialogs.h"
#include "platform/step_trace.h"
#include "host/datamodule_library.h"
#include "station/links/execucao_vinculo.h"
#include "station/links/leitor_textos.h"
#include "station/links/retornos_vinculo.h"
#include "station/links/text_framer.h"

#include <QHostInfo>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The number each accepted connection carries, and when it last sent a
// whole text (the server's clock, in ms).
constexpr const char *propriedadeConexao = "conexaoEsteira";
constexpr const char *propriedadeUltimoTexto = "ultimoTextoEsteira";
// Connections the kernel completes before the station takes them: enough
// for a controller that reconnects a few times in a burst; a flood waits
// outside instead of filling the station.
constexpr int filaDeEscuta = 8;

std::chrono::seconds ociosidadeConfigurada()
{
    const DeploymentSettings padrao;
    return std::chrono::seconds(DataModule_Library ? DataModule_Library->settings().conveyorIdleTimeoutS
                                                   : padrao.conveyorIdleTimeoutS);
}

} // namespace

TVinculoServidorEsteira::TVinculoServidorEsteira(TExecucaoVinculo &execucao, bool torfresma, QString host,
                                                 quint16 porta)
    : TVinculoEsteira(execucao), m_torfresma(torfresma), m_host(std::move(host).trimmed()), m_porta(porta),
      m_silencio(LeitorTextos::silencioConfigurado()), m_ociosidade(ociosidadeConfigurada())
{
}

void TVinculoServidorEsteira::Conectar()
{
    if (!m_host.isEmpty()) {
        const QHostAddress endereco(m_host);
        m_pontasPermitidas = endereco.isNull() ? QHostInfo::fromName(m_host).addresses() : QList<QHostAddress>{endereco};
    }
    m_relogio.start();
    ssServerAutomatizacao = new QTcpServer(this);
    connect(ssServerAutomatizacao, &QTcpServer::newConnection, this, &TVinculoServidorEsteira::aoReceberCliente);
    ssServerAutomatizacao->setListenBacklogSize(filaDeEscuta);
    if (!ssServerAutomatizacao->listen(QHostAddress::Any, m_porta)) {
        platform::messageBox(QMessageBox::Warning, QStringLiteral(".:: Advertência ::."),
                             QStringLiteral("Não foi possível abrir a porta de comunicação \"") +
                                 ssServerAutomatizacao->errorString());
    }
}

quint16 TVinculoServidorEsteira::portaEscuta() const
{
    return ssServerAutomatizacao->serverPort();
}

bool TVinculoServidorEsteira::pontaPermitida(const QHostAddress &ponta) const
{
    if (m_host.isEmpty())
        return true;
    for (const QHostAddress &permitida : m_pontasPermitidas) {
        if (permitida.isEqual(ponta, QHostAddress::TolerantConversion))
            return true;
    }
    return false;
}

QString TVinculoServidorEsteira::textoDoEndereco(const QHostAddress &ponta)
{
    bool ipv4 = false;
    const quint32 enderecoIpv4 = ponta.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(enderecoIpv4).toString() : ponta.toString();
}

QString TVinculoServidorEsteira::nomeDaConexao(const QTcpSocket *cliente)
{
    return textoDoEndereco(cliente->peerAddress()) + QLatin1Char(':') + QString::number(cliente->peerPort());
}

void TVinculoServidorEsteira::aoReceberCliente()
{
    while (QTcpSocket *cliente = ssServerAutomatizacao->nextPendingConnection()) {
        cliente->setParent(ssServerAutomatizacao);
        const QHostAddress ponta = cliente->peerAddress();
        if (!pontaPermitida(ponta)) {
            const QString endereco = textoDoEndereco(ponta);
            if (!m_pontasRecusadas.contains(endereco)) {
                m_pontasRecusadas.insert(endereco);
                m_execucao.Monitoragem(QStringLiteral("Conexão recusada de %1: a esteira da linha é %2").arg(endereco, m_host));
            }
            cliente->abort();
            cliente->deleteLater();
            continue;
        }
        // The line's conveyor connects again while its old connection still
        // looks open (a restart that sent no FIN): an old one that sends
        // nothing is dead. One that is live keeps its boxes and their replies.
        if (!m_host.isEmpty()) {
            for (QTcpSocket *anterior : conexoesAceitas()) {
                if (conexaoViva(anterior))
                    continue;
                m_execucao.Monitoragem(QStringLiteral("Nova conexão da esteira %1: a conexão anterior foi fechada")
                                           .arg(textoDoEndereco(ponta)));
                anterior->abort();
                anterior->deleteLater();
            }
        }
        if (!abrirEspaco()) {
            if (!m_recusandoNovas) {
                m_recusandoNovas = true;
                m_execucao.Monitoragem(QStringLiteral("Conexões novas recusadas (a primeira de %1): as %2 conexões abertas estão ativas")
                                           .arg(nomeDaConexao(cliente))
                                           .arg(maximoConexoes));
            }
            cliente->abort();
            cliente->deleteLater();
            continue;
        }
        m_recusandoNovas = false;
        const quint64 conexao = ++m_ultimaConexao;
        cliente->setProperty(propriedadeConexao, conexao);
        // Started again by every read: a connection silent for the idle
        // time is closed, whether or not it spoke before.
        auto *ocioso = new QTimer(cliente);
        ocioso->setSingleShot(true);
        connect(ocioso, &QTimer::timeout, this, [this, cliente] {
            fecharConexao(cliente, cliente->property(propriedadeUltimoTexto).isValid()
                                       ? QStringLiteral("em silêncio por %1 s").arg(m_ociosidade.count())
                                       : QStringLiteral("nenhum texto inteiro em %1 s").arg(m_ociosidade.count()));
        });
        ocioso->start(m_ociosidade);
        connect(cliente, &QTcpSocket::readyRead, ocioso, [this, ocioso] { ocioso->start(m_ociosidade); });
        auto *leitor = new LeitorTextos(cliente, m_torfresma ? TextFramer::Protocol::Torfresma : TextFramer::Protocol::WRAutomacao,
                                        m_silencio);
        connect(leitor, &LeitorTextos::textoRecebido, this, [this, cliente, conexao](const QString &texto, const QString &recusa) {
            aoReceberTexto(cliente, conexao, texto, recusa);
        });
        connect(cliente, &QTcpSocket::disconnected, cliente, &QObject::deleteLater);
    }
}

void TVinculoServidorEsteira::aoReceberTexto(QTcpSocket *cliente, quint64 conexao, QString texto, QString recusa)
{
    // A connection closed for its bytes: nothing after them is read.
    if (m_conexoesRecusadas.contains(conexao))
        return;
    platform::traceStep("texto");
    cliente->setProperty(propriedadeUltimoTexto, m_relogio.elapsed());
    TextQueue &entrada = m_execucao.retornos().vRetornossServerAutomatizacao;
    if (recusa.isEmpty() && entrada.pendingFrom(conexao) >= maximoTextosPendentes) {
        recusa = QStringLiteral("mais de %1 textos à espera de uma conexão").arg(maximoTextosPendentes);
        texto = texto.left(TextFramer::larguraColuna);
    }
    entrada.push(texto, conexao, recusa);
    if (!recusa.isEmpty()) {
        m_conexoesRecusadas.insert(conexao);
        fecharConexao(cliente, recusa);
    }
}

void TVinculoServidorEsteira::fecharConexao(QTcpSocket *cliente, const QString &motivo)
{
    m_execucao.Monitoragem(QStringLiteral("Conexão da esteira %1 fechada: %2").arg(nomeDaConexao(cliente), motivo));
    cliente->abort();
    cliente->deleteLater();
}

bool TVinculoServidorEsteira::conexaoViva(const QTcpSocket *cliente) const
{
    const QVariant ultimoTexto = cliente->property(propriedadeUltimoTexto);
    if (ultimoTexto.isValid() && m_relogio.elapsed() - ultimoTexto.toLongLong() < std::chrono::milliseconds(m_ociosidade).count())
        return true;
    const auto *leitor = cliente->findChild<LeitorTextos *>(QString(), Qt::FindDirectChildrenOnly);
    return leitor && leitor->textoEmAndamento();
}

bool TVinculoServidorEsteira::abrirEspaco()
{
    const QList<QTcpSocket *> abertas = conexoesAceitas();
    if (abertas.size() < maximoConexoes)
        return true;
    for (QTcpSocket *cliente : abertas) {
        if (!conexaoViva(cliente)) {
            fecharConexao(cliente, QStringLiteral("mais de %1 conexões abertas, fica a mais nova").arg(maximoConexoes));
            return true;
        }
    }
    return false;
}

void TVinculoServidorEsteira::Desconectar()
{
    ssServerAutomatizacao->close();
    // Closing the server leaves its connections open; a conveyor still
    // connected would hand texts to a run that no longer reads them.
    for (QTcpSocket *cliente : ssServerAutomatizacao->findChildren<QTcpSocket *>())
        cliente->abort();
}

void TVinculoServidorEsteira::Responder(const TDesfechoCaixa &desfecho)
{
    QString texto;
    switch (desfecho.tipo) {
    case TDesfechoCaixa::Tipo::Gravada:
        if (!m_torfresma)
            return;
        texto = QStringLiteral("200: Transação OK");
        break;
    case TDesfechoCaixa::Tipo::Recusada:
        if (!m_torfresma && !desfecho.semBanco)
            return;
        texto = QStringLiteral("400: ") + desfecho.mensagem;
        break;
    case TDesfechoCaixa::Tipo::ErroGeral:
        texto = QStringLiteral("500: ") + desfecho.mensagem;
        break;
    }
    // Taken now, on the reading thread that took the text being answered.
    const quint64 conexao = m_conexaoDaCaixa;
    QMetaObject::invokeMethod(this, [this, texto, conexao] { enviarResposta(texto, conexao); }, Qt::QueuedConnection);
}

QList<QTcpSocket *> TVinculoServidorEsteira::conexoesAceitas() const
{
    QList<QTcpSocket *> aceitas;
    for (QTcpSocket *cliente : ssServerAutomatizacao->findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly)) {
        if (cliente->property(propriedadeConexao).isValid() && cliente->state() == QAbstractSocket::ConnectedState)
            aceitas << cliente;
    }
    return aceitas;
}

void TVinculoServidorEsteira::enviarResposta(const QString &texto, quint64 conexao)
{
    for (QTcpSocket *cliente : conexoesAceitas()) {
        if (conexao != 0 && cliente->property(propriedadeConexao).toULongLong() != conexao)
            continue;
        QStringEncoder encoder("windows-1252");
        platform::traceStep("resposta");
        cliente->write(encoder.encode(texto));
        cliente->flush();
        return;
    }
    if (conexao != 0 && !m_conexoesRecusadas.contains(conexao))
        m_execucao.Monitoragem(QStringLiteral("Resposta não enviada, a conexão da esteira que enviou a caixa foi fechada: ") + texto);
}

TLeituraEsteira TVinculoServidorEsteira::LerRetornoEsteira(const TTextosAnteriores &anteriores)
{
    const QString &anterior = anteriores.caixa;
    TExecucaoVinculo &t = m_execucao;
    TRetornosVinculo &retornos = t.retornos();
    const bool torfresma = m_torfresma;
    TextQueue &entrada = retornos.vRetornossServerAutomatizacao;
    const auto parar = [&t] { return t.paradaPedida(); };
    TLeituraEsteira lida;
    QString texto;
    quint64 conexao = 0;
    QString recusa;
    while (texto.isEmpty()) {
        texto = entrada.take(parar, &conexao, &recusa).trimmed();
        if (texto.isEmpty() && t.paradaPedida())
            return {};
    }
    m_conexaoDaCaixa = conexao;
    if (!recusa.isEmpty()) {
        // Bytes the link refused: no box, but one row holding their start.
        lida.texto = texto;
        lida.falha = FalhaEsteira::NaoCaixa;
        lida.causa = recusa;
        return lida;
    }
    if (torfresma) {
        if (texto.contains(QLatin1String("ERRO1")))
            lida.falha = FalhaEsteira::TimeoutLeitorTorfresma;
        else if (texto.contains(QLatin1String("ERRO2")))
            lida.falha = FalhaEsteira::LeituraTorfresma;
        else if (texto.contains(QLatin1String("ERRO3")))
            lida.falha = FalhaEsteira::ComunicacaoBalancaTorfresma;
        else if (texto.contains(QLatin1String("ERRO4")))
            lida.falha = FalhaEsteira::BalancaTorfresma;
    } else if (texto.contains(QLatin1String("NO READ"))) {
        lida.falha = FalhaEsteira::TimeoutLeitorWR;
    }
    // A failure report always counts; the same one again is logged without
    // a box text. A box sent again is the run's to answer from its kept
    // reply.
    lida.texto = texto;
    if (lida.falha != FalhaEsteira::Nenhuma && texto == anterior)
        lida.texto.clear();
    t.Monitoragem(QStringLiteral("FStringAnterior   = ") + anterior);
    t.Monitoragem(QStringLiteral("String Lida Atual = ") + texto);
    // A whole text that is not a box is the run's to refuse; the line goes on.
    lida.forma = TLeituraEsteira::Forma::Inteira;
    return lida;
}
