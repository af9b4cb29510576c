#include "host_options.h"

#include <QCommandLineParser>
#include <QDate>

std::optional<HostOptions> parseHostOptions(const QStringList &arguments, QString &error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in of the host ERP: opens the automated production station."));
    parser.addHelpOption();
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("libpq connection string"), QStringLiteral("CONNINFO"));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("session parameter LANGUAGE"), QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("session parameter DEFAULT COMPANY"), QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption modeless(QStringLiteral("modeless"), QStringLiteral("open the station modeless"));
    const QCommandLineOption line(QStringLiteral("line"), QStringLiteral("production line to select (0 = TODAS)"), QStringLiteral("ID"));
    const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("production date"), QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption start(QStringLiteral("start"), QStringLiteral("press Iniciar once the form is shown"));
    const QCommandLineOption reprintFailed(
        QStringLiteral("reprint-failed"),
        QStringLiteral("once the form is shown, select the rows of the shown day and line whose label failed and print them again"));
    const QCommandLineOption releaseUncertain(
        QStringLiteral("release-uncertain"),
        QStringLiteral("once the form is shown, offer the uncertain second copy of this lot entry again (it did not print); repeatable"),
        QStringLiteral("LOT_ENTRY"));
    const QCommandLineOption confirmUncertain(
        QStringLiteral("confirm-uncertain"),
        QStringLiteral("once the form is shown, record the uncertain second copy of this lot entry as printed; repeatable"),
        QStringLiteral("LOT_ENTRY"));
    const QCommandLineOption echo(QStringLiteral("echo-monitor"), QStringLiteral("print every monitor line to standard output"));
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("close the station and exit after SECONDS"), QStringLiteral("SECONDS"));
    const QCommandLineOption unattended(QStringLiteral("unattended"), QStringLiteral("answer every operator dialog with its default button"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("with --quit-after: save an image of the station form, grid refreshed, before it closes"), QStringLiteral("FILE"));
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("without opening the station, check the settings, the database and role, the schema, "
                                                  "the state folder, the printer and, with --line, the line's conveyor or PLC; "
                                                  "one line per item, exit status 1 when any failed"));
    const QCommandLineOption writeSetAside(QStringLiteral("write-set-aside"),
                                           QStringLiteral("as --check, then write again the log rows the database refused (listed by --check "
                                                          "as set aside) once their cause is mended, each once; the station must be stopped"));
    // Taken by main before the application starts; listed here for --help.
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("print the versions of talvo-host and of the station library, then exit"));
    parser.addOptions({version, check, writeSetAside, db, language, company, modeless, line, date, start, reprintFailed, releaseUncertain, confirmUncertain, echo, quitAfter, unattended, screenshot});
    addSearchOptions(parser);
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        error = parser.helpText();
        return std::nullopt;
    }

    HostOptions options;
    bool ok = true;
    options.conninfo = parser.value(db);
    options.language = parser.value(language).toInt(&ok);
    if (!ok) {
        error = QStringLiteral("--language needs a number");
        return std::nullopt;
    }
    options.company = parser.value(company).toInt(&ok);
    if (!ok) {
        error = QStringLiteral("--company needs a number");
        return std::nullopt;
    }
    options.modeless = parser.isSet(modeless);
    if (parser.isSet(line)) {
        options.line = parser.value(line).toInt(&ok);
        if (!ok) {
            error = QStringLiteral("--line needs a number");
            return std::nullopt;
        }
    }
    if (parser.isSet(date)) {
        options.date = parser.value(date);
        if (!QDate::fromString(options.date, Qt::ISODate).isValid()) {
            error = QStringLiteral("--date needs YYYY-MM-DD");
            return std::nullopt;
        }
    }
    options.start = parser.isSet(start);
    options.reprintFailed = parser.isSet(reprintFailed);
    options.releaseUncertain = parser.values(releaseUncertain);
    options.confirmUncertain = parser.values(confirmUncertain);
    for (const QString &lote : options.releaseUncertain + options.confirmUncertain) {
        lote.toLongLong(&ok);
        if (!ok) {
            error = QStringLiteral("--release-uncertain and --confirm-uncertain need a lot entry number");
            return std::nullopt;
        }
    }
    options.echoMonitor = parser.isSet(echo);
    if (parser.isSet(quitAfter)) {
        options.quitAfterSeconds = parser.value(quitAfter).toDouble(&ok);
        if (!ok || *options.quitAfterSeconds < 0) {
            error = QStringLiteral("--quit-after needs a number of seconds");
            return std::nullopt;
        }
    }
    options.unattended = parser.isSet(unattended);
    options.writeSetAside = parser.isSet(writeSetAside);
    options.check = parser.isSet(check) || options.writeSetAside;
    options.screenshot = parser.value(screenshot);
    if (!readSearchOptions(parser, options.search, error))
        return std::nullopt;
    return options;
}
