#include "station/log/registro_sistema.h"

#include "station/log/arquivo_estado.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr qint64 tamanhoMaximoArquivo = 4 * 1024 * 1024;
// What every system log daemon accepts in one datagram.
constexpr qsizetype tamanhoMaximoMensagem = 2048;

// One entry is one line, whatever the message carries.
QString umaLinha(const QString &estacao, int linha, const QString &texto)
{
    QString entrada = estacao + QStringLiteral(" linha ") + QString::number(linha) + QStringLiteral(": ") + texto;
    entrada.replace(QLatin1Char('\r'), QLatin1Char(' '));
    entrada.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return entrada;
}

// A datagram in the traditional syslog form (facility user, severity info),
// which journald reads as identifier "talvo" and rsyslog as tag "talvo".
bool enviarAoSistema(const QString &entrada)
{
    const QByteArray caminho = qEnvironmentVariableIsSet("TALVO_SYSLOG_SOCKET") ? qgetenv("TALVO_SYSLOG_SOCKET")
                                                                                 : QByteArray("/dev/log");
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    if (caminho.isEmpty() || size_t(caminho.size()) >= sizeof endereco.sun_path)
        return false;
    std::memcpy(endereco.sun_path, caminho.constData(), size_t(caminho.size()));
    const QString quando = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("MMM d HH:mm:ss"));
    QByteArray datagrama = "<14>" + quando.rightJustified(15).toLatin1() + " talvo[" + QByteArray::number(::getpid()) + "]: " +
                           entrada.toUtf8();
    datagrama.truncate(tamanhoMaximoMensagem);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const ssize_t enviados = ::sendto(fd, datagrama.constData(), size_t(datagrama.size()), MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr *>(&endereco), sizeof endereco);
    ::close(fd);
    return enviados == datagrama.size();
}

bool acrescentarAoArquivo(const QString &caminho, const QString &entrada)
{
    QDir().mkpath(QFileInfo(caminho).path());
    const QByteArray nome = QFile::encodeName(caminho);
    const QByteArray texto = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")).toUtf8() +
                             entrada.toUtf8() + '\n';
    struct stat estado {};
    if (::stat(nome.constData(), &estado) == 0 && estado.st_size + texto.size() > tamanhoMaximoArquivo)
        ::rename(nome.constData(), (nome + ".1").constData());
    const int fd = ::open(nome.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool gravado = ::write(fd, texto.constData(), size_t(texto.size())) == texto.size();
    ::close(fd);
    return gravado;
}

} // namespace

QString ArquivoMonitorPadrao(const QString &estacao)
{
    // A station name is the computer's or the terminal client's: nothing in it
    // may lead out of the folder.
    QString nome = estacao;
    for (QChar &c : nome) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return QDir(arquivo_estado::pasta()).filePath(QStringLiteral("monitor-") + nome + QStringLiteral(".log"));
}

void RegistrarNoSistema(const QString &estacao, int linha, const QString &texto)
{
    const QString entrada = umaLinha(estacao, linha, texto);
    if (enviarAoSistema(entrada))
        return;
    // Lines of the stations of one process reach the file one at a time, and
    // the rotation is decided by one of them.
    static std::mutex arquivo;
    std::lock_guard trava(arquivo);
    const QString caminho = ArquivoMonitorPadrao(estacao);
    if (acrescentarAoArquivo(caminho, entrada))
        return;
    static bool avisado = false;
    if (!avisado) {
        avisado = true;
        std::fprintf(stderr, "talvo: monitor lines reach neither the system log nor %s\n", qPrintable(caminho));
    }
}
