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
    explicit Trava(int fd_) : fd(fd_) {}
    ~Trava() { ::close(fd); }
    Trava(const Trava &) = delete;
    Trava &operator=(const Trava &) = delete;
    const int fd;
};

namespace {

// Lock files flock(2)'d by this process, by path, while a run holds them.
std::mutex mutexTravas;
std::map<QString, std::weak_ptr<void>> travas;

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
    std::shared_ptr<Trava> nova;
    // A lock file replaced between its opening and its lock (removed by
    // someone, made anew by another process) is not the claim: the lock
    // counts only on the file still at its path, else it is taken again.
    for (int tentativa = 0; !nova; ++tentativa) {
        const int fd = arquivo_estado::abrir(trava, O_RDWR | O_CREAT);
        if (fd < 0)
            throw std::runtime_error(QStringLiteral("Não foi possível abrir a trava do diário da produção \"%1\": %2")
                                         .arg(trava, arquivo_estado::motivo(errno))
                                         .toStdString());
        auto aberta = std::make_shared<Trava>(fd);
        int resultado;
        do
            resultado = ::flock(fd, LOCK_EX | LOCK_NB);
        while (resultado != 0 && errno == EINTR);
        if (resultado != 0) {
            const int erro = errno;
            if (erro == EWOULDBLOCK)
                throw DiarioEmUso(QStringLiteral("o diário da produção \"%1\" está em uso por outro processo desta estação")
                                      .arg(caminhoDiario)
                                      .toStdString());
            throw std::runtime_error(QStringLiteral("Não foi possível travar o diário da produção \"%1\": %2")
                                         .arg(trava, arquivo_estado::motivo(erro))
                                         .toStdString());
        }
        struct stat travada {};
        struct stat noCaminho {};
        if (::fstat(fd, &travada) == 0 && ::lstat(QFile::encodeName(trava).constData(), &noCaminho) == 0 &&
            travada.st_dev == noCaminho.st_dev && travada.st_ino == noCaminho.st_ino)
            nova = std::move(aberta);
        else if (tentativa == 10)
            throw std::runtime_error(QStringLiteral("Não foi possível travar o diário da produção \"%1\": o arquivo da trava é trocado a cada tentativa")
                                         .arg(trava)
                                         .toStdString());
    }
    travas[trava] = nova;
    m_trava = std::move(nova);
}
