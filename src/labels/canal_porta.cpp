#include "labels/canal_impressora.h"

#include <QFile>
#include <QTcpSocket>
#include <QUrl>

namespace {

// A printer that does not answer within this time counts as a failed print,
// so the station never hangs on it.
constexpr int EsperaRedeMs = 5000;
constexpr quint16 PortaRawPadrao = 9100;

class TCanalArquivo : public TCanalImpressora {
public:
    explicit TCanalArquivo(const QString &caminho) : m_arquivo(caminho) {}

    bool abrir() override { return m_arquivo.open(QIODevice::WriteOnly | QIODevice::Append); }
    bool escrever(const QByteArray &dados) override { return m_arquivo.write(dados) == dados.size(); }
    bool fechar() override
    {
        const bool gravado = m_arquivo.flush();
        m_arquivo.close();
        return gravado && m_arquivo.error() == QFileDevice::NoError;
    }

private:
    QFile m_arquivo;
};

class TCanalRede : public TCanalImpressora {
public:
    TCanalRede(QString host, quint16 porta) : m_host(std::move(host)), m_porta(porta) {}

    bool abrir() override
    {
        m_socket.connectToHost(m_host, m_porta);
        return m_socket.waitForConnected(EsperaRedeMs);
    }

    bool escrever(const QByteArray &dados) override
    {
        if (m_socket.write(dados) != dados.size())
            return false;
        while (m_socket.bytesToWrite() > 0) {
            if (!m_socket.waitForBytesWritten(EsperaRedeMs))
                return false;
        }
        return true;
    }

    bool fechar() override
    {
        m_socket.disconnectFromHost();
        if (m_socket.state() != QAbstractSocket::UnconnectedState &&
            !m_socket.waitForDisconnected(EsperaRedeMs))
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
