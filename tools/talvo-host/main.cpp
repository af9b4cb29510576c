// Stand-in of the host ERP: opens the database connection, hands it to the
// station plug-in and opens the station, in the order the real host does.
#include "application_role.h"
#include "host/deployment_settings.h"
#include "host_options.h"
#include "installation_check.h"
#include "plugin.h"
#include "search_run.h"
#include "session_rows.h"

#include <QApplication>
#include <QEvent>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string_view>
#include <libpq-fe.h>
#include <syslog.h>

namespace {

int fail(int status, const QString &reason)
{
    std::fprintf(stderr, "talvo-host: %s\n", qPrintable(reason));
    return status;
}

// Station options reach the library through its process environment, the
// only channel besides the three exports.
void exportStationOptions(const HostOptions &options)
{
    if (options.unattended)
        qputenv("TALVO_UNATTENDED", "1");
    if (options.echoMonitor)
        qputenv("TALVO_ECHO_MONITOR", "1");
    if (options.line)
        qputenv("TALVO_STATION_LINE", QByteArray::number(*options.line));
    if (!options.date.isEmpty())
        qputenv("TALVO_STATION_DATE", options.date.toLatin1());
    if (options.reprintFailed)
        qputenv("TALVO_STATION_REPRINT_FAILED", "1");
    if (options.start)
        qputenv("TALVO_STATION_START", "1");
    // The station stops its own process and closes; the host then exits.
    if (options.quitAfterSeconds)
        qputenv("TALVO_QUIT_AFTER_MS", QByteArray::number(qint64(*options.quitAfterSeconds * 1000)));
    if (!options.screenshot.isEmpty())
        qputenv("TALVO_STATION_SCREENSHOT", options.screenshot.toLocal8Bit());
}

// Answers without a display: the library is loaded before any application
// object exists, so it starts nothing.
int printVersions()
{
    std::printf("talvo-host %s\n", TALVO_VERSION);
    Plugin plugin;
    const QString path = pluginPath();
    const QString error = plugin.load(path);
    if (!error.isEmpty())
        return fail(4, QStringLiteral("cannot load the station library: ") + error);
    using VersionFn = const char *(*)();
    const auto version = reinterpret_cast<VersionFn>(plugin.symbol("TalvoLibraryVersion"));
    if (!version)
        return fail(4, path + QStringLiteral(" does not export TalvoLibraryVersion"));
    std::printf("%s %s\n", qPrintable(path), version());
    return 0;
}

void closeTopLevelWindows()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            widget->close();
    }
}

// Reports each window the library shows, so a run without a screen still
// tells what was opened: once per window, when it is shown with a title.
class ShownWindowReporter : public QObject {
public:
    ShownWindowReporter(std::FILE *stream, QObject *parent) : QObject(parent), m_stream(stream) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->isWindow() && widget->isVisible() && !widget->windowTitle().isEmpty() &&
                !m_reported.contains(widget)) {
                m_reported.insert(widget);
                connect(widget, &QObject::destroyed, this, [this, widget] { m_reported.remove(widget); });
                std::fprintf(m_stream, "talvo-host: window shown: %s\n", qPrintable(widget->windowTitle()));
                std::fflush(m_stream);
            }
        }
        return false;
    }

private:
    std::FILE *m_stream;
    QSet<QWidget *> m_reported;
};

void reportShownWindows(std::FILE *stream)
{
    qApp->installEventFilter(new ShownWindowReporter(stream, qApp));
}

bool hasArgument(int argc, char **argv, std::string_view argument)
{
    return std::find(argv + 1, argv + argc, argument) != argv + argc;
}

// The options' help, without a display.
int printHelp(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString text;
    parseHostOptions(app.arguments(), text);
    std::printf("%s", qPrintable(text));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (hasArgument(argc, argv, "--version"))
        return printVersions();
    if (hasArgument(argc, argv, "--help") || hasArgument(argc, argv, "-h"))
        return printHelp(argc, argv);
    // A check shows nothing, so it needs no display.
    if ((hasArgument(argc, argv, "--check") || hasArgument(argc, argv, "--write-set-aside")) &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString error;
    const auto options = parseHostOptions(app.arguments(), error);
    if (!options)
        return fail(2, error);
    // A station that cannot read its settings would run on defaults the
    // administrator never chose (another journal folder, no role password).
    const DeploymentSettings settings = DeploymentSettings::load();
    if (options->check)
        return runInstallationCheck(*options, settings);
    if (!settings.readable()) {
        const QString message = settings.unreadableMessage(options->language);
        openlog("talvo", LOG_PID, LOG_USER);
        syslog(LOG_ERR, "%s", message.toUtf8().constData());
        closelog();
        return fail(6, message);
    }
    exportStationOptions(*options);
    // A search's standard output holds only the chosen values.
    std::FILE *progress = options->search ? stderr : stdout;

    PGconn *conn = PQconnectdb(options->conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        return fail(3, QStringLiteral("cannot connect to the database: ") + message);
    }
    // Without a role password the login's own rights stand (a login that
    // inherits the application role).
    if (!settings.rolePassword.isEmpty()) {
        error = activateApplicationRole(conn, settings.rolePassword);
        if (!error.isEmpty()) {
            PQfinish(conn);
            return fail(3, QStringLiteral("cannot activate the application role: ") + error);
        }
    }
    error = writeSessionRows(conn, options->language, options->company);
    if (!error.isEmpty()) {
        PQfinish(conn);
        return fail(3, QStringLiteral("cannot write the session parameters: ") + error);
    }
    error = makeCompanyCurrent(conn, options->company);
    if (!error.isEmpty()) {
        PQfinish(conn);
        return fail(3, QStringLiteral("cannot make company %1 current: ").arg(options->company) + error);
    }

    int status = 0;
    {
        Plugin plugin;
        error = plugin.load(pluginPath());
        if (!error.isEmpty()) {
            PQfinish(conn);
            return fail(4, QStringLiteral("cannot load the station library: ") + error);
        }
        std::fprintf(progress, "talvo-host: library loaded\n");
        std::fflush(progress);

        try {
            plugin.DBSync(nullptr, conn, nullptr);
            std::fprintf(progress, "talvo-host: connection handed over\n");
            std::fflush(progress);
            reportShownWindows(progress);
            if (options->quitAfterSeconds) {
                // A little after the station closed itself, whatever else is open goes too.
                QTimer::singleShot(int(*options->quitAfterSeconds * 1000) + 2000, &app, [&app] {
                    closeTopLevelWindows();
                    app.quit();
                });
            }
            if (options->search) {
                status = runSearch(plugin, *options->search);
            } else {
                plugin.Ex_F_ProducaoAutomatizada(nullptr, !options->modeless);
                if (options->modeless)
                    app.exec();
                std::printf("talvo-host: station closed\n");
                if (options->reprintFailed) {
                    using CountFn = int (*)();
                    const auto naoReimpressas = reinterpret_cast<CountFn>(plugin.symbol("TalvoEtiquetasNaoReimpressas"));
                    if (!naoReimpressas)
                        status = fail(4, QStringLiteral("the station library does not export TalvoEtiquetasNaoReimpressas"));
                    else if (const int falhas = naoReimpressas(); falhas > 0)
                        status = fail(6, QStringLiteral("%1 label(s) offered for reprint could not be printed").arg(falhas));
                }
            }
        } catch (const std::exception &e) {
            status = fail(5, QString::fromUtf8(e.what()));
        }
        // Always: the library's windows must be gone before it is unloaded.
        plugin.LibExit();
    }
    PQfinish(conn);
    return status;
}
