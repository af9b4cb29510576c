#include "station/log/posse_diario.h"

#include "station/log/arquivo_estado.h"

#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TPosseDiario::TPosseDiario(const QString &caminhoDiario)
{
    const QString trava = caminhoDiario + QStringLiteral(".trava");
    arquivo_estado::criarPasta(QFileInfo(trava).absolutePath());
    m_fd = arquivo_estado::abrir(trava, O_RDWR | O_CREAT);
    if (m_fd < 0)
        throw std::runtime_error(QStringLiteral("Não foi possível abrir o diário da produção \"%1\": %2")
                                     .arg(trava, arquivo_estado::motivo(errno))
                                     .toStdString());
    int resultado;
    do
        resultado = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (resultado != 0 && errno == EINTR);
    if (resultado == 0)
        return;
    const int erro = errno;
    ::close(m_fd);
    if (erro == EWOULDBLOCK)
        throw DiarioEmUso(QStringLiteral("o diário da produção \"%1\" está em uso por outra execução desta estação")
                              .arg(caminhoDiario)
                              .toStdString());
    throw std::runtime_error(QStringLiteral("Não foi possível travar o diário da produção \"%1\": %2")
                                 .arg(trava, arquivo_estado::motivo(erro))
                                 .toStdString());
}

TPosseDiario::~TPosseDiario()
{
    ::close(m_fd);
}
