#pragma once

#include <QString>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

// A printer that refuses connections: a loopback port bound, never
// listening, so no other socket of the test (the station's own conveyor
// server included) can be given it while the test runs.
class PortaRecusada {
public:
    PortaRecusada()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&endereco), &tamanho) != 0)
            throw std::runtime_error(std::strerror(errno));
        m_url = QStringLiteral("tcp://127.0.0.1:%1").arg(ntohs(endereco.sin_port));
    }
    ~PortaRecusada() { ::close(m_fd); }
    PortaRecusada(const PortaRecusada &) = delete;
    PortaRecusada &operator=(const PortaRecusada &) = delete;
    const QString &url() const { return m_url; }

private:
    int m_fd = -1;
    QString m_url;
};
