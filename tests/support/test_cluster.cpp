#include "support/test_cluster.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <stdexcept>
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
