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
        if (::mkdir(QFile::encodeName(p).constData(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error(QStringLiteral("Não foi possível criar a pasta do diário da produção \"%1\": %2")
                                         .arg(p, motivo(errno))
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
    const int fd = ::open(QFile::encodeName(caminho).constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, modo);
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
    if (erro != 0) {
        ::close(fd);
        errno = erro;
        return -1;
    }
    return fd;
}

} // namespace arquivo_estado
