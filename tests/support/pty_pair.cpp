#include "support/pty_pair.h"

PtyPair::PtyPair()
{
    m_socat.setProcessChannelMode(QProcess::SeparateChannels);
    m_socat.setReadChannel(QProcess::StandardError);
    m_socat.start(QStringLiteral("socat"),
                  {QStringLiteral("-d"), QStringLiteral("-d"),
                   QStringLiteral("pty,raw,echo=0,link=%1").arg(ponta()),
                   QStringLiteral("pty,raw,echo=0,link=%1").arg(outraPonta())});
    if (!m_socat.waitForStarted(5000)) {
        m_erro = m_socat.errorString();
        return;
    }
    // socat reports on standard error once both ends exist.
    QByteArray relato;
    while (!relato.contains("starting data transfer loop")) {
        if (!m_socat.waitForReadyRead(5000)) {
            m_erro = QStringLiteral("socat: ") + QString::fromLocal8Bit(relato);
            return;
        }
        relato += m_socat.readAllStandardError();
    }
    m_pronto = true;
}

PtyPair::~PtyPair()
{
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate();
        if (!m_socat.waitForFinished(3000))
            m_socat.kill();
        m_socat.waitForFinished(3000);
    }
}
