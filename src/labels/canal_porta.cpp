#include "labels/canal_impressora.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// A printer that does not answer within these times counts as a failed
// print, so the station never hangs on it: the connection, then the whole
// label (not each stalled write: a printer that drains a byte now and then
// would otherwise hold the run forever), then the goodbye.
constexpr int EsperaConexaoMs = 5000;
constexpr int EsperaEnvioMs = 10000;
constexpr int EsperaFechamentoMs = 2000;
constexpr quint16 PortaRawPadrao = 9100;

// A device or a file. Opened without blocking (a device that is not ready,
// or a pipe nobody reads, is retried for the connection time instead of
// hanging), written within the same time as a network printer.
class TCanalArquivo : public TCanalImpressora {
public:
    explicit TCanalArquivo(const QString &caminho) : m_caminho(QFile::encodeName(caminho)) {}
    ~TCanalArquivo() override
    {
        if (m_descritor >= 0)
            ::close(m_descritor);
    }
    TCanalArquivo(const TCanalArquivo &) = delete;
    TCanalArquivo &operator=(const TCanalArquivo &) = delete;

    bool abrir() override
    {
        // A device or pipe with nobody at the other end yet (ENXIO) is given
        // the time a network printer gets to answer.
        const QDeadlineTimer prazo(EsperaConexaoMs);
        for (;;) {
            m_descritor = ::open(m_caminho.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
            if (m_descritor >= 0 || errno != ENXIO || prazo.hasExpired())
                return m_descritor >= 0;
            QThread::msleep(20);
        }
    }

    bool escrever(const QByteArray &dados) override
    {
        const QDeadlineTimer prazo(EsperaEnvioMs);
        qsizetype enviados = 0;
        while (enviados < dados.size()) {
            const ssize_t n = ::write(m_descritor, dados.constData() + enviados, size_t(dados.size() - enviados));
            if (n > 0) {
                enviados += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
                return false;
            pollfd espera{m_descritor, POLLOUT, 0};
            const qint64 restante = prazo.remainingTime();
            if (restante <= 0 || ::poll(&espera, 1, int(restante)) <= 0 || (espera.revents & (POLLERR | POLLHUP)))
                return false;
        }
        return true;
    }

    bool fechar() override
    {
        const int descritor = m_descritor;
        m_descritor = -1;
        return ::close(descritor) == 0;
    }

private:
    QByteArray m_caminho;
    int m_descritor = -1;
};

class TCanalRede : public TCanalImpressora {
public:
    TCanalRede(QString host, quint16 porta) : m_host(std::move(host)), m_porta(porta) {}

    bool abrir() override
    {
        m_socket.connectToHost(m_host, m_porta);
        return m_socket.waitForConnected(EsperaConexaoMs);
    }

    bool escrever(const QByteArray &dados) override
    {
        const QDeadlineTimer prazo(EsperaEnvioMs);
        if (m_socket.write(dados) != dados.size())
            return false;
        while (m_socket.bytesToWrite() > 0) {
            const qint64 restante = prazo.remainingTime();
            if (restante <= 0 || !m_socket.waitForBytesWritten(int(restante)))
                return false;
        }
        return true;
    }

    bool fechar() override
    {
        m_socket.disconnectFromHost();
        if (m_socket.state() != QAbstractSocket::UnconnectedState &&
            !m_socket.waitForDisconnected(EsperaFechamentoMs))
            return false;
        return true;
    }

private:
    QString m_host;
    quint16 m_porta;
    QTcpSocket m_socket;
};

} // namespace

std::unique_ptr<TCanalImpressora> CriarCanalPorta(const QString &porta)
{
    if (porta.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive)) {
        const QUrl url(porta);
        return std::make_unique<TCanalRede>(url.host(), quint16(url.port(PortaRawPadrao)));
    }
    return std::make_unique<TCanalArquivo>(porta);
}
