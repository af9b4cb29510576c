#include "private_cups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cups/cups.h>
#include <unistd.h>

PrivateCups::PrivateCups()
{
    if (!QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd"))) {
        m_problem = QStringLiteral("cupsd is not installed");
        return;
    }
    const QString root = m_folder.path();
    QDir(root).mkpath(QStringLiteral("bin/backend"));
    for (const char *sub : {"spool", "cache", "state", "log", "out"})
        QDir(root).mkpath(QLatin1String(sub));
    QFile::setPermissions(root + QStringLiteral("/out"), QFileDevice::Permissions(0x7777));
    QFile::link(QStringLiteral("/usr/lib/cups/daemon"), root + QStringLiteral("/bin/daemon"));
    write(QStringLiteral("bin/backend/sink"),
          "#!/bin/sh\n"
          "if [ $# -eq 0 ]; then echo 'direct sink \"Unknown\" \"Test sink\"'; exit 0; fi\n"
          "out=${DEVICE_URI#sink:}\n"
          "if [ $# -ge 6 ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
          "mv \"$out.part\" \"$out\"\n");
    QFile::setPermissions(root + QStringLiteral("/bin/backend/sink"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                              QFileDevice::ExeOther);
    write(QStringLiteral("cupsd.conf"), QStringLiteral("Listen %1/cups.sock\nLogLevel warn\nWebInterface No\n"
                                                       "Browsing No\nDefaultAuthType None\n"
                                                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                                            .arg(root)
                                            .toUtf8());
    const QString user = geteuid() == 0 ? QStringLiteral("lp") : QString::fromLocal8Bit(qgetenv("USER"));
    write(QStringLiteral("cups-files.conf"),
          QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                         "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                         "ServerBin %1/bin\nDataDir /usr/share/cups\nTempDir %1/spool\nUser %2\n")
              .arg(root, user)
              .toUtf8());
    m_daemon.start(QStringLiteral("/usr/sbin/cupsd"),
                   {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                    QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
    if (!m_daemon.waitForStarted()) {
        m_problem = QStringLiteral("cupsd did not start");
        return;
    }
    qputenv("CUPS_SERVER", (root + QStringLiteral("/cups.sock")).toUtf8());
    cupsSetServer(nullptr);
    for (int attempt = 0; attempt < 100 && !QFileInfo::exists(root + QStringLiteral("/cups.sock")); ++attempt)
        QThread::msleep(50);
    if (!admin({QStringLiteral("-p"), QStringLiteral("Zebra_Balcao"), QStringLiteral("-v"),
                QStringLiteral("sink:") + output(QStringLiteral("Zebra_Balcao")), QStringLiteral("-E")}) ||
        !admin({QStringLiteral("-p"), QStringLiteral("Impressora_GENERIC_Teste"), QStringLiteral("-v"),
                QStringLiteral("sink:") + output(QStringLiteral("Impressora_GENERIC_Teste")), QStringLiteral("-E")}) ||
        !admin({QStringLiteral("-d"), QStringLiteral("Zebra_Balcao")}))
        m_problem = QStringLiteral("the private cupsd refused its printers: ") +
                    QString::fromLocal8Bit(m_daemon.readAllStandardError());
}

PrivateCups::~PrivateCups()
{
    m_daemon.terminate();
    m_daemon.waitForFinished();
    qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}

QByteArray PrivateCups::take(const QString &printer)
{
    QFile file(output(printer));
    for (int attempt = 0; attempt < 600 && !file.exists(); ++attempt)
        QThread::msleep(50);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray job = file.readAll();
    file.remove();
    return job;
}

void PrivateCups::write(const QString &name, const QByteArray &content)
{
    QFile file(m_folder.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}
bool PrivateCups::admin(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/sbin/lpadmin"), arguments);
    return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
