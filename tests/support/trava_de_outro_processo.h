#pragma once

#include <QProcess>
#include <QString>

// A lock file held with flock(1) by another process, as a second station
// process of the computer holds its journal, until the object goes.
class TravaDeOutroProcesso {
public:
    explicit TravaDeOutroProcesso(const QString &arquivo)
    {
        m_processo.start(QStringLiteral("flock"), {arquivo, QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo tomada; exec cat")});
        tomada = m_processo.waitForStarted(10000) && m_processo.waitForReadyRead(10000);
    }
    ~TravaDeOutroProcesso() { soltar(); }
    TravaDeOutroProcesso(const TravaDeOutroProcesso &) = delete;
    TravaDeOutroProcesso &operator=(const TravaDeOutroProcesso &) = delete;

    // The process ends, and its lock with it.
    void soltar()
    {
        if (m_processo.state() == QProcess::NotRunning)
            return;
        m_processo.closeWriteChannel();
        m_processo.waitForFinished(10000);
    }

    bool tomada = false;

private:
    QProcess m_processo;
};
