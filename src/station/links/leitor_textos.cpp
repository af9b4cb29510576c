#include "station/links/leitor_textos.h"

#include "host/datamodule_library.h"

#include <QTcpSocket>

LeitorTextos::LeitorTextos(QTcpSocket *socket, TextFramer::Protocol protocolo, std::chrono::milliseconds silencio)
    : QObject(socket), m_socket(socket), m_framer(protocolo)
{
    // The socket holds no more than the framer will take in one read.
    m_socket->setReadBufferSize(TextFramer::defaultBound);
    m_silencio.setSingleShot(true);
    m_silencio.setInterval(silencio);
    connect(&m_silencio, &QTimer::timeout, this, &LeitorTextos::aoSilenciar);
    connect(m_socket, &QTcpSocket::readyRead, this, &LeitorTextos::ler);
    connect(m_socket, &QTcpSocket::disconnected, this, &LeitorTextos::aoFechar);
}

std::chrono::milliseconds LeitorTextos::silencioConfigurado()
{
    const DeploymentSettings padrao;
    const DeploymentSettings &settings = DataModule_Library ? DataModule_Library->settings() : padrao;
    return std::chrono::milliseconds(settings.conveyorQuietGapMs);
}

void LeitorTextos::ler()
{
    for (const TextFramer::Text &texto : m_framer.feed(m_socket->readAll()))
        emit textoRecebido(texto.text, texto.refusal);
    if (const QByteArray ignorados = m_framer.takeSkipped(); !ignorados.isEmpty())
        emit bytesIgnorados(ignorados);
    if (m_framer.hasPending())
        m_silencio.start();
    else
        m_silencio.stop();
}

void LeitorTextos::aoSilenciar()
{
    if (const std::optional<TextFramer::Text> texto = m_framer.takeQuiet())
        emit textoRecebido(texto->text, texto->refusal);
}

void LeitorTextos::aoFechar()
{
    // Nothing more can complete what the peer left: it is what it is now.
    ler();
    m_silencio.stop();
    aoSilenciar();
}
