#include "station/links/vinculo_servidor_esteira.h"

#include "platform/operator_dialogs.h"
#include "platform/step_trace.h"
#include "station/links/execucao_vinculo.h"
#include "station/links/mensagens_erro.h"
#include "station/links/retornos_vinculo.h"

#include <QHostInfo>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// The number each accepted connection carries.
constexpr const char *propriedadeConexao = "conexaoEsteira";

} // namespace

TVinculoServidorEsteira::TVinculoServidorEsteira(TExecucaoVinculo &execucao, bool torfresma, QString host,
                                                 quint16 porta)
    : TVinculoEsteira(execucao), m_torfresma(torfresma), m_host(std::move(host).trimmed()), m_porta(porta)
{
}

void TVinculoServidorEsteira::Conectar()
{
    if (!m_host.isEmpty()) {
        const QHostAddress endereco(m_host);
        m_pontasPermitidas = endereco.isNull() ? QHostInfo::fromName(m_host).addresses() : QList<QHostAddress>{endereco};
    }
    ssServerAutomatizacao = new QTcpServer(this);
    connect(ssServerAutomatizacao, &QTcpServer::newConnection, this, &TVinculoServidorEsteira::aoReceberCliente);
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

void TVinculoServidorEsteira::aoReceberCliente()
{
    while (QTcpSocket *cliente = ssServerAutomatizacao->nextPendingConnection()) {
        cliente->setParent(ssServerAutomatizacao);
        const QHostAddress ponta = cliente->peerAddress();
        if (!pontaPermitida(ponta)) {
            m_execucao.Monitoragem(QStringLiteral("Conexão recusada de %1: a esteira da linha é %2")
                                            .arg(textoDoEndereco(ponta), m_host));
            cliente->abort();
            cliente->deleteLater();
            continue;
        }
        // The line's conveyor connects again while its old connection still
        // looks open (a restart that sent no FIN): the old one is dead, and
        // an answer sent there would never arrive.
        if (!m_host.isEmpty()) {
            for (QTcpSocket *anterior : conexoesAceitas()) {
                m_execucao.Monitoragem(QStringLiteral("Nova conexão da esteira %1: a conexão anterior foi fechada")
                                           .arg(textoDoEndereco(ponta)));
                anterior->abort();
                anterior->deleteLater();
            }
        }
        const quint64 conexao = ++m_ultimaConexao;
        cliente->setProperty(propriedadeConexao, conexao);
        connect(cliente, &QTcpSocket::readyRead, cliente, [cliente, conexao, retornos = &m_execucao.retornos()] {
            platform::traceStep("texto");
            retornos->vRetornossServerAutomatizacao.push(QString::fromLatin1(cliente->readAll()), conexao);
        });
        connect(cliente, &QTcpSocket::disconnected, cliente, &QObject::deleteLater);
    }
}

void TVinculoServidorEsteira::Desconectar()
{
    ssServerAutomatizacao->close();
    // Closing the server leaves its connections open; a conveyor still
    // connected would hand texts to a run that no longer reads them.
    for (QTcpSocket *cliente : ssServerAutomatizacao->findChildren<QTcpSocket *>())
        cliente->abort();
}

void TVinculoServidorEsteira::Responder(const QString &texto)
{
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
    if (conexao != 0)
        m_execucao.Monitoragem(QStringLiteral("Resposta não enviada, a conexão da esteira que enviou a caixa foi fechada: ") + texto);
}

QString TVinculoServidorEsteira::LerRetornoEsteira()
{
    TExecucaoVinculo &t = m_execucao;
    TRetornosVinculo &retornos = t.retornos();
    const bool torfresma = m_torfresma;
    TextQueue &entrada = retornos.vRetornossServerAutomatizacao;
    const auto parar = [&t] { return t.paradaPedida(); };
    QString texto;
    for (;;) {
        quint64 conexao = 0;
        texto = entrada.take(parar, &conexao).trimmed();
        if (texto.isEmpty()) {
            if (t.paradaPedida())
                return QString();
            continue;
        }
        m_conexaoDaCaixa = conexao;
        QString falha;
        if (torfresma) {
            if (texto.contains(QLatin1String("ERRO1")))
                falha = mensagens_erro::ERROR_0024;
            else if (texto.contains(QLatin1String("ERRO2")))
                falha = mensagens_erro::ERROR_0025;
            else if (texto.contains(QLatin1String("ERRO3")))
                falha = mensagens_erro::ERROR_0026;
            else if (texto.contains(QLatin1String("ERRO4")))
                falha = mensagens_erro::ERROR_0027;
        } else if (texto.contains(QLatin1String("NO READ"))) {
            falha = mensagens_erro::ERROR_0028;
        }
        if (!falha.isEmpty()) {
            // A failure report always counts, even when the same one follows.
            t.definirErro(falha);
            retornos.setControleValor(QString());
        }
        if (texto != retornos.controleValor())
            break;
    }
    const QString anterior = t.textoAnterior();
    const QString resultado = texto == anterior ? QString() : texto;
    retornos.setControleValor(texto);
    t.Monitoragem(QStringLiteral("FStringAnterior   = ") + anterior);
    t.Monitoragem(QStringLiteral("String Lida Atual = ") + texto);
    return resultado;
}
