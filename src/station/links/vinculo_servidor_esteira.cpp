#include "station/links/vinculo_servidor_esteira.h"

#include "platform/operator_dialogs.h"
#include "station/links/execucao_vinculo.h"
#include "station/links/mensagens_erro.h"
#include "station/links/retornos_vinculo.h"

#include <QHostInfo>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>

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

void TVinculoServidorEsteira::aoReceberCliente()
{
    while (QTcpSocket *cliente = ssServerAutomatizacao->nextPendingConnection()) {
        cliente->setParent(ssServerAutomatizacao);
        const QHostAddress ponta = cliente->peerAddress();
        if (!pontaPermitida(ponta)) {
            bool ipv4 = false;
            const quint32 enderecoIpv4 = ponta.toIPv4Address(&ipv4);
            m_execucao.Monitoragem(QStringLiteral("Conexão recusada de %1: a esteira da linha é %2")
                                            .arg(ipv4 ? QHostAddress(enderecoIpv4).toString() : ponta.toString(), m_host));
            cliente->abort();
            cliente->deleteLater();
            continue;
        }
        connect(cliente, &QTcpSocket::readyRead, cliente, [cliente, retornos = &m_execucao.retornos()] {
            retornos->vRetornossServerAutomatizacao.push(QString::fromLatin1(cliente->readAll()));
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
    QMetaObject::invokeMethod(this, [this, texto] { enviarResposta(texto); }, Qt::QueuedConnection);
}

void TVinculoServidorEsteira::enviarResposta(const QString &texto)
{
    for (QTcpSocket *cliente : ssServerAutomatizacao->findChildren<QTcpSocket *>()) {
        if (cliente->state() != QAbstractSocket::ConnectedState)
            continue;
        QStringEncoder encoder("windows-1252");
        cliente->write(encoder.encode(texto));
        cliente->flush();
        return;
    }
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
        texto = entrada.take(parar).trimmed();
        if (texto.isEmpty()) {
            if (t.paradaPedida())
                return QString();
            continue;
        }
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
