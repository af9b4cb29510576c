#include "station/log/arquivo_estado.h"

#include "host/datamodule_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace arquivo_estado {

namespace {

void (*passoDeTeste)(const char *) = nullptr;

void passo(const char *nome)
{
    if (passoDeTeste)
        passoDeTeste(nome);
}

// open(2) that says whether it made the file: made only with O_EXCL, so a
// file that was there is never counted as new.
int abrirOuCriar(const QByteArray &caminho, int flags, mode_t modo, bool &criado)
{
    criado = false;
    if ((flags & O_CREAT) == 0)
        return ::open(caminho.constData(), flags, modo);
    for (;;) {
        if ((flags & O_EXCL) == 0) {
            const int fd = ::open(caminho.constData(), flags & ~O_CREAT, modo);
            if (fd >= 0 || errno != ENOENT)
                return fd;
        }
        const int fd = ::open(caminho.constData(), flags | O_EXCL, modo);
        if (fd >= 0) {
            criado = true;
            return fd;
        }
        // Made by another process meanwhile: open the one that is there.
        if (errno != EEXIST || (flags & O_EXCL) != 0)
            return -1;
    }
}

} // namespace

void definirPassoDeTeste(void (*novo)(const char *nome))
{
    passoDeTeste = novo;
}

int sincronizar(int fd)
{
    passo("fsync");
    int erro = 0;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            erro = errno;
            break;
        }
    }
    passo("fsync feito");
    return erro;
}

int sincronizarPastaDe(const QString &caminho)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(caminho).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int erro = sincronizar(fd);
    ::close(fd);
    // A file system that cannot sync a folder keeps its names at once.
    if (erro == EINVAL)
        erro = 0;
    return erro;
}

int renomear(const QString &de, const QString &para)
{
    const int fd = abrir(de, O_RDONLY);
    if (fd < 0)
        return errno;
    int erro = sincronizar(fd);
    ::close(fd);
    if (erro != 0)
        return erro;
    passo("rename");
    if (::rename(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) != 0)
        return errno;
    passo("rename feito");
    erro = sincronizarPastaDe(para);
    if (erro == 0 && QFileInfo(de).absolutePath() != QFileInfo(para).absolutePath())
        erro = sincronizarPastaDe(de);
    return erro;
}

int remover(const QString &caminho)
{
    passo("unlink");
    if (::unlink(QFile::encodeName(caminho).constData()) != 0)
        return errno;
    passo("unlink feito");
    return sincronizarPastaDe(caminho);
}

QString pasta()
{
    return DataModule_Library && !DataModule_Library->settings().stateFolder.isEmpty()
               ? DataModule_Library->settings().stateFolder
               : DeploymentSettings::defaultStateFolder();
}

QString motivo(int erro)
{
    return QString::fromLocal8Bit(std::strerror(erro));
}

void criarPasta(const QString &pasta)
{
    QStringList faltando;
    for (QString p = QFileInfo(pasta).absoluteFilePath(); !QFileInfo::exists(p) && !QDir(p).isRoot();
         p = QFileInfo(p).absolutePath())
        faltando.prepend(p);
    for (const QString &p : std::as_const(faltando)) {
        int erro = 0;
        if (::mkdir(QFile::encodeName(p).constData(), 0700) != 0)
            erro = errno == EEXIST ? 0 : errno;
        else
            erro = sincronizarPastaDe(p);
        if (erro != 0)
            throw std::runtime_error(QStringLiteral("Não foi possível criar a pasta do diário da produção \"%1\": %2")
                                         .arg(p, motivo(erro))
                                         .toStdString());
    }
}

mode_t modoDosArquivos(const QString &pasta)
{
    struct stat estado {};
    if (::stat(QFile::encodeName(pasta).constData(), &estado) == 0 && (estado.st_mode & S_ISGID) != 0)
        return 0660;
    return 0600;
}

int abrir(const QString &caminho, int flags)
{
    const mode_t modo = modoDosArquivos(QFileInfo(caminho).absolutePath());
    // Non-blocking only for the open itself: a FIFO put in the journal's
    // place must not hang the station.
    bool criado = false;
    const int fd = abrirOuCriar(QFile::encodeName(caminho), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, modo, criado);
    if (fd < 0)
        return -1;
    struct stat estado {};
    int erro = 0;
    if (::fstat(fd, &estado) != 0)
        erro = errno;
    else if (!S_ISREG(estado.st_mode))
        erro = EINVAL;
    // The umask would take the group's write away; a file left by an older
    // release (or a wider umask) is brought to the folder's mode.
    else if (estado.st_uid == ::geteuid() && (estado.st_mode & 0777) != modo && ::fchmod(fd, modo) != 0)
        erro = errno;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        erro = errno;
    else if (criado)
        erro = sincronizarPastaDe(caminho);
    if (erro != 0) {
        ::close(fd);
        errno = erro;
        return -1;
    }
    return fd;
}

} // namespace arquivo_estado
