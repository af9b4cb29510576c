#pragma once

#include "station/links/vinculo_esteira.h"

#include <QElapsedTimer>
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
// taken, and a new connection from it replaces the older ones that are not
// live (the conveyor's controller reconnected). Each connection's bytes
// become texts through its own framer; what arrived whole is taken even when
// its connection has closed meanwhile. One line has one controller: the
// server keeps a few connections and never closes a live one (it sent a
// whole text within the idle time, or a text of it is arriving) to make room:
// those that never sent a whole text go first, oldest first, and when every
// kept connection is live the newcomer is refused. A connection silent for
// the idle time is closed, and so is one with more texts waiting than a
// controller ever sends ahead. Each connection or peer it turns away is
// named once in the monitor log, a burst of refused newcomers once.
class TVinculoServidorEsteira : public TVinculoEsteira {
    Q_OBJECT
public:
    // Torfresma reports its failures in the text (ERRO1..ERRO4), WR Automação
    // with "NO READ".
    TVinculoServidorEsteira(TExecucaoVinculo &execucao, bool torfresma, QString host, quint16 porta);

    void Conectar() override;
    TLeituraEsteira LerRetornoEsteira(const TTextosAnteriores &anteriores) override;
    // Stops listening and drops every conveyor connected to this run.
    void Desconectar() override;
    // Torfresma hears "200", "400" or "500" with the message, WR Automação
    // only the general error (and, while the database is out of reach, every
    // refusal); to the connection of the text last taken, in Windows-1252,
    // without terminator; before any text, to the first conveyor still
    // connected.
    void Responder(const TDesfechoCaixa &desfecho) override;
    bool reenviaCaixas() const override { return true; }

    // The port the server listens on (the line's, or the one chosen for port 0).
    quint16 portaEscuta() const;

    // Connections kept open at once.
    static constexpr int maximoConexoes = 4;
    // Texts of one connection waiting to be taken: a controller sends a box
    // or two ahead; more is a flood, refused with one row.
    static constexpr qsizetype maximoTextosPendentes = 8;

private:
    void aoReceberCliente();
    void aoReceberTexto(QTcpSocket *cliente, quint64 conexao, QString texto, QString recusa);
    // Makes room for a newcomer; false when every kept connection is live.
    bool abrirEspaco();
    // Sent a whole text within the idle time, or a text is arriving.
    bool conexaoViva(const QTcpSocket *cliente) const;
    void fecharConexao(QTcpSocket *cliente, const QString &motivo);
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
    // Peers refused, each named once, and whether newcomers are being
    // refused since the last one taken (user-interface thread).
    QSet<QString> m_pontasRecusadas;
    bool m_recusandoNovas = false;
    // When each connection last sent a whole text.
    QElapsedTimer m_relogio;
    // Connections closed for their bytes: their box's reply has nowhere to
    // go, and the closing already said so (user-interface thread).
    QSet<quint64> m_conexoesRecusadas;
    // The number of the last connection accepted (user-interface thread),
    // and the connection of the text the reading thread took last.
    quint64 m_ultimaConexao = 0;
    std::atomic<quint64> m_conexaoDaCaixa{0};
};
