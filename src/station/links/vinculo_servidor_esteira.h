#pragma once

#include "station/links/vinculo_esteira.h"

#include <QHostAddress>
#include <QList>
#include <QSet>
#include <atomic>
#include <chrono>

class QTcpServer;
class QTcpSocket;

// Torfresma and WR Automação: the conveyor connects to the station's server
// and sends one text per box; Torfresma is answered on the connection the
// box came on. When the line names its conveyor's host, no other peer is
// taken, and a new connection from it replaces the older ones (the
// conveyor's controller reconnected). Each connection's bytes become texts
// through its own framer. One line has one controller: the server keeps a
// few connections, the newest, and closes one that sends no whole text for
// the idle time; each connection or peer it turns away is named once in the
// monitor log.
class TVinculoServidorEsteira : public TVinculoEsteira {
    Q_OBJECT
public:
    // Torfresma reports its failures in the text (ERRO1..ERRO4), WR Automação
    // with "NO READ".
    TVinculoServidorEsteira(TExecucaoVinculo &execucao, bool torfresma, QString host, quint16 porta);

    void Conectar() override;
    TLeituraEsteira LerRetornoEsteira(const QString &textoAnterior) override;
    // Stops listening and drops every conveyor connected to this run.
    void Desconectar() override;
    // Torfresma hears "200", "400" or "500" with the message, WR Automação
    // only the general error (and, while the database is out of reach, every
    // refusal); to the connection of the text last taken, in Windows-1252,
    // without terminator; before any text, to the first conveyor still
    // connected.
    void Responder(const TDesfechoCaixa &desfecho) override;

    // The port the server listens on (the line's, or the one chosen for port 0).
    quint16 portaEscuta() const;

    // Connections kept open at once; the oldest goes first.
    static constexpr int maximoConexoes = 4;

private:
    void aoReceberCliente();
    void aoReceberTexto(QTcpSocket *cliente, quint64 conexao, const QString &texto, const QString &recusa);
    void limitarConexoes();
    void fecharConexao(QTcpSocket *cliente, const QString &motivo);
    // The box last taken again on another connection: its controller lost
    // the reply and resent it (reading thread).
    void responderDeNovo(quint64 conexao);
    bool pontaPermitida(const QHostAddress &ponta) const;
    void enviarResposta(const QString &texto, quint64 conexao);
    // The conveyors taken, oldest first.
    QList<QTcpSocket *> conexoesAceitas() const;
    static QString textoDoEndereco(const QHostAddress &ponta);
    static QString nomeDaConexao(const QTcpSocket *cliente);

    bool m_torfresma;
    QString m_host;
    quint16 m_porta;
    QList<QHostAddress> m_pontasPermitidas;
    std::chrono::milliseconds m_silencio;
    std::chrono::seconds m_ociosidade;
    QTcpServer *ssServerAutomatizacao = nullptr;
    // Peers refused, each named once (user-interface thread).
    QSet<QString> m_pontasRecusadas;
    // Connections closed for their bytes: their box's reply has nowhere to
    // go, and the closing already said so (user-interface thread).
    QSet<quint64> m_conexoesRecusadas;
    // The reply of the box last taken and the connection it was answered on
    // again, if any (reading thread).
    QString m_ultimaResposta;
    quint64 m_conexaoRespondidaDeNovo = 0;
    // The number of the last connection accepted (user-interface thread),
    // and the connection of the text the reading thread took last.
    quint64 m_ultimaConexao = 0;
    std::atomic<quint64> m_conexaoDaCaixa{0};
};
