#include "support/test_cluster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <stdexcept>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

namespace testsupport {

namespace {

QString pastaDados()
{
    return qEnvironmentVariable("TALVO_TEST_PGDATA");
}

void pgCtl(const QStringList &argumentos)
{
    const QString pgCtl = QDir(qEnvironmentVariable("TALVO_TEST_PG_BIN")).filePath(QStringLiteral("pg_ctl"));
    // The cluster refuses to run as root; scripts/test made postgres its owner.
    QStringList comando{pgCtl, QStringLiteral("-D"), pastaDados(), QStringLiteral("-w")};
    comando += argumentos;
    if (::geteuid() == 0)
        comando = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + comando;
    const QString programa = ::geteuid() == 0 ? QStringLiteral("runuser") : comando.takeFirst();
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(programa, comando);
    if (!processo.waitForFinished(120000) || processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0)
        throw std::runtime_error(("pg_ctl " + argumentos.join(QLatin1Char(' ')) + " failed: " +
                                  QString::fromLocal8Bit(processo.readAll()))
                                     .toStdString());
}

QStringList registroServidor()
{
    return {QStringLiteral("-l"), QFileInfo(pastaDados()).dir().filePath(QStringLiteral("server.log"))};
}

} // namespace

QString clusterIndisponivel()
{
    if (pastaDados().isEmpty() || qEnvironmentVariable("TALVO_TEST_PG_BIN").isEmpty())
        return QStringLiteral("TALVO_TEST_PGDATA and TALVO_TEST_PG_BIN are set by scripts/test");
    return QString();
}

void pararCluster()
{
    pgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")});
}

void pararClusterImediatamente()
{
    pgCtl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
}

namespace {

// The postmaster (first line of postmaster.pid) and its children.
QList<pid_t> processosDoCluster()
{
    QFile arquivo(QDir(pastaDados()).filePath(QStringLiteral("postmaster.pid")));
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("postmaster.pid not readable: " + arquivo.errorString().toStdString());
    const pid_t postmaster = pid_t(arquivo.readLine().trimmed().toInt());
    QList<pid_t> processos{postmaster};
    for (const QString &nome : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numero = false;
        const pid_t pid = pid_t(nome.toInt(&numero));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(nome));
        if (!numero || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks.
        const QByteArray texto = stat.readAll();
        const QList<QByteArray> campos = texto.mid(texto.lastIndexOf(')') + 2).split(' ');
        if (campos.size() > 1 && pid_t(campos[1].toInt()) == postmaster)
            processos.append(pid);
    }
    return processos;
}

void sinalizar(int sinal)
{
    for (const pid_t pid : processosDoCluster()) {
        if (::kill(pid, sinal) != 0 && errno != ESRCH)
            throw std::runtime_error("kill " + std::to_string(pid) + ": " + std::strerror(errno));
    }
}

} // namespace

void congelarCluster()
{
    sinalizar(SIGSTOP);
}

void descongelarCluster()
{
    sinalizar(SIGCONT);
}

void iniciarCluster()
{
    // "restart" on a stopped cluster starts it with the options it last ran
    // with (socket folder, no TCP), which "start" would not know.
    pgCtl(registroServidor() + QStringList{QStringLiteral("restart")});
}

void reiniciarCluster()
{
    pgCtl(registroServidor() + QStringList{QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("restart")});
}

} // namespace testsupport
