#pragma once

#include "station/links/text_framer.h"

#include <QObject>
#include <QTimer>
#include <chrono>

class QTcpSocket;

// The whole texts of one conveyor socket: each read feeds the framer, and
// once the socket has been quiet for the gap, or the peer has closed it,
// what is pending is taken as it stands. Lives on the socket's thread (the
// user-interface thread) and with the socket.
class LeitorTextos : public QObject {
    Q_OBJECT
public:
    LeitorTextos(QTcpSocket *socket, TextFramer::Protocol protocolo, std::chrono::milliseconds silencio);

    // The quiet gap of the installation's settings (conveyor/quiet_gap_ms).
    static std::chrono::milliseconds silencioConfigurado();

    // Part of a text has arrived and its end has not.
    bool textoEmAndamento() const { return m_framer.hasPending(); }

signals:
    // One text, in the order it arrived; `recusa` is set when the bytes
    // passed the framer's bound, and then nothing more is read.
    void textoRecebido(const QString &texto, const QString &recusa);
    // Bytes that belong to no message, skipped to find the next one.
    void bytesIgnorados(const QByteArray &bytes);

private:
    void ler();
    void aoSilenciar();
    void aoFechar();

    QTcpSocket *m_socket;
    TextFramer m_framer;
    QTimer m_silencio;
};
