#include "installation_check.h"

#include "application_role.h"
#include "plugin.h"
#include "session_rows.h"

#include <QFile>
#include <cstdio>
#include <exception>
#include <libpq-fe.h>
#include <memory>

namespace {

class Report {
public:
    // An empty failure is a success.
    void item(const QString &name, const QString &failure, const QString &what = QString())
    {
        const QString text = failure.isEmpty() ? QStringLiteral("OK ") + what : QStringLiteral("FAILED ") + failure;
        std::printf("%s: %s\n", qPrintable(name), qPrintable(text.trimmed()));
        std::fflush(stdout);
        if (!failure.isEmpty())
            ++m_failures;
    }
    void add(int failures) { m_failures += failures; }
    int status() const { return m_failures == 0 ? 0 : 1; }

private:
    int m_failures = 0;
};

void printLine(const char *text, void *)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// What the station itself checks, through its library on this connection.
void checkThroughLibrary(Report &report, const HostOptions &options, PGconn *conn)
{
    Plugin plugin;
    const QString error = plugin.load(pluginPath());
    using CheckFn = int (*)(int, void (*)(const char *, void *), void *);
    const auto check = reinterpret_cast<CheckFn>(plugin.symbol("TalvoCheck"));
    if (!error.isEmpty() || !check) {
        report.item(QStringLiteral("station library"), error.isEmpty() ? QStringLiteral("no TalvoCheck export") : error);
        return;
    }
    try {
        plugin.DBSync(nullptr, conn, nullptr);
        report.add(check(options.line.value_or(-1), printLine, nullptr));
        if (options.writeSetAside) {
            const auto write = reinterpret_cast<CheckFn>(plugin.symbol("TalvoWriteSetAside"));
            if (write)
                report.add(write(options.line.value_or(-1), printLine, nullptr));
            else
                report.item(QStringLiteral("set-aside rows"), QStringLiteral("no TalvoWriteSetAside export"));
        }
    } catch (const std::exception &e) {
        report.item(QStringLiteral("station library"), QString::fromUtf8(e.what()));
    }
    plugin.LibExit();
}

} // namespace

int runInstallationCheck(const HostOptions &options, const DeploymentSettings &settings)
{
    Report report;
    report.item(QStringLiteral("settings"), settings.readable() ? QString() : settings.file + QStringLiteral(": ") + settings.unreadableReason,
                settings.file + (QFile::exists(settings.file) ? QString() : QStringLiteral(" (absent, defaults used)")));

    const std::unique_ptr<PGconn, void (*)(PGconn *)> conn(PQconnectdb(options.conninfo.toUtf8().constData()), PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        report.item(QStringLiteral("database"), QString::fromUtf8(PQerrorMessage(conn.get())).trimmed());
        return report.status();
    }
    report.item(QStringLiteral("database"), QString(),
                QStringLiteral("%1 as %2").arg(QString::fromUtf8(PQdb(conn.get())), QString::fromUtf8(PQuser(conn.get()))));
    report.item(QStringLiteral("application role"),
                settings.rolePassword.isEmpty() ? QStringLiteral("no role password in the settings")
                                                : activateApplicationRole(conn.get(), settings.rolePassword),
                QStringLiteral("talvo_user active"));

    QString error = writeSessionRows(conn.get(), options.language, options.company);
    if (error.isEmpty())
        error = makeCompanyCurrent(conn.get(), options.company);
    if (!error.isEmpty()) {
        report.item(QStringLiteral("session"), error);
        return report.status();
    }
    checkThroughLibrary(report, options, conn.get());
    return report.status();
}
