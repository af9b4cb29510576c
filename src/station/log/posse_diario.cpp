#include "station/log/posse_diario.h"

#include "station/log/arquivo_estado.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct TPosseDiario::Trava {
    Trava(int fd_, QString caminho_, QString diario_) : fd(fd_), caminho(std::move(caminho_)), diario(std::move(diario_)) {}
    ~Trava() { ::close(fd); }
    Trava(const Trava &) = delete;
    Trava &operator=(const Trava &) = delete;
    int fd;
    const QString caminho;
    const QString diario;
};

namespace {

// Lock files flock(2)'d by this process, by path, while a run holds them.
std::mutex mutexTravas;
std::map<QString, std::weak_ptr<void>> travas;

bool noCaminho(int fd, const QString &caminho)
{
    struct stat travada {};
    struct stat lida {};
    return ::fstat(fd, &travada) == 0 && ::lstat(QFile::encodeName(caminho).constData(), &lida) == 0 &&
           travada.st_dev == lida.st_dev && travada.st_ino == lida.st_ino;
}

// The lock file at `trava`, opened and locked. A lock file replaced between
// its opening and its lock (removed by someone, made anew by another
// process) is not the claim: the lock counts only on the file still at its
// path, else it is taken again.
int travar(const QString &trava, const QString &caminhoDiario)
{
    for (int tentativa = 0;; ++tentativa) {
        const int fd = arquivo_estado::abrir(trava, O_RDWR | O_CREAT);
        if (fd < 0)
            throw std::runtime_error(QStringLiteral("Não foi possível abrir a trava do diário da produção \"%1\": %2")
                                         .arg(trava, arquivo_estado::motivo(errno))
                                         .toStdString());
        int resultado;
        do
            resultado = ::flock(fd, LOCK_EX | LOCK_NB);
        while (resultado != 0 && errno == EINTR);
        if (resultado == 0 && noCaminho(fd, trava))
            return fd;
        const int erro = errno;
        ::close(fd);
        if (resultado != 0 && erro == EWOULDBLOCK)
            throw DiarioEmUso(QStringLiteral("o diário da produção \"%1\" está em uso por outro processo desta estação")
                                  .arg(caminhoDiario)
                                  .toStdString());
        if (resultado != 0)
            throw std::runtime_error(QStringLiteral("Não foi possível travar o diário da produção \"%1\": %2")
                                         .arg(trava, arquivo_estado::motivo(erro))
                                         .toStdString());
        if (tentativa == 10)
            throw std::runtime_error(QStringLiteral("Não foi possível travar o diário da produção \"%1\": o arquivo da trava é trocado a cada tentativa")
                                         .arg(trava)
                                         .toStdString());
    }
}

} // namespace

TPosseDiario::TPosseDiario(const QString &caminhoDiario)
{
    const QString trava = QFileInfo(caminhoDiario + QStringLiteral(".trava")).absoluteFilePath();
    std::lock_guard lock(mutexTravas);
    if (const std::shared_ptr<void> existente = travas[trava].lock()) {
        m_trava = std::static_pointer_cast<Trava>(existente);
        return;
    }
    arquivo_estado::criarPasta(QFileInfo(trava).absolutePath());
    auto nova = std::make_shared<Trava>(travar(trava, caminhoDiario), trava, caminhoDiario);
    travas[trava] = nova;
    m_trava = std::move(nova);
}

void TPosseDiario::confirmar()
{
    std::lock_guard lock(mutexTravas);
    if (noCaminho(m_trava->fd, m_trava->caminho))
        return;
    // Removed or replaced while held (by this account or root: the shared
    // folder is sticky): taken again on the file now at the path, or lost to
    // the process that locked that one.
    const int fd = travar(m_trava->caminho, m_trava->diario);
    ::close(m_trava->fd);
    m_trava->fd = fd;
}
