#pragma once

#include "station/links/vinculo_esteira.h"

#include <QHostAddress>
#include <QList>
#include <atomic>

class QTcpServer;
class QTcpSocket;

// Torfresma and WR Automação: the conveyor connects to the station's server
// and sends one text per box; Torfresma is answered on the connection the
// box came on. When the line names its conveyor's host, no other peer is
// taken, and a new connection from it replaces the older ones (the
// conveyor's controller reconnected).
class TVinculoServidorEsteira : public TVinculoEsteira {
    Q_OBJECT
public:
    // Torfresma reports its failures in the text (ERRO1..ERRO4), WR Automação
    // with "NO READ".
    TVinculoServidorEsteira(TExecucaoVinculo &execucao, bool torfresma, QString host, quint16 porta);

    void Conectar() override;
    QString LerRetornoEsteira() override;
    // Stops listening and drops every conveyor connected to this run.
    void Desconectar() override;
    // To the connection of the text last taken, in Windows-1252, without
    // terminator; before any text, to the first conveyor still connected.
    void Responder(const QString &texto) override;

    // The port the server listens on (the line's, or the one chosen for port 0).
    quint16 portaEscuta() const;

private:
    void aoReceberCliente();
    bool pontaPermitida(const QHostAddress &ponta) const;
    void enviarResposta(const QString &texto, quint64 conexao);
    // The conveyors taken, oldest first.
    QList<QTcpSocket *> conexoesAceitas() const;
    static QString textoDoEndereco(const QHostAddress &ponta);

    bool m_torfresma;
    QString m_host;
    quint16 m_porta;
    QList<QHostAddress> m_pontasPermitidas;
    QTcpServer *ssServerAutomatizacao = nullptr;
    // The number of the last connection accepted (user-interface thread),
    // and the connection of the text the reading thread took last.
    quint64 m_ultimaConexao = 0;
    std::atomic<quint64> m_conexaoDaCaixa{0};
};
