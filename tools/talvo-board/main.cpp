// talvo-board: the plant's lines at a glance, as one page over HTTP.
#include "board_server.h"
#include "board_settings.h"
#include "plant_reader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHttpServer>
#include <QTcpServer>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>

namespace {

// The database and the port, as the service will use them.
int check(const BoardSettings &settings)
{
    int failures = 0;
    const std::unique_ptr<PGconn, decltype(&PQfinish)> connection(
        PQconnectdb(settings.conninfo.toUtf8().constData()), &PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        std::fprintf(stderr, "talvo-board: database: %s\n", PQerrorMessage(connection.get()));
        ++failures;
    } else {
        try {
            PlantReader::prepareSession(connection.get());
            const QByteArray plant = PlantReader::readPlant(connection.get(), settings);
            std::printf("talvo-board: database: plant read (%s, %lld bytes)\n",
                        PQparameterStatus(connection.get(), "in_hot_standby") == QByteArrayLiteral("on")
                            ? "standby" : "primary",
                        static_cast<long long>(plant.size()));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "talvo-board: database: the plant cannot be read: %s\n", e.what());
            ++failures;
        }
    }
    QTcpServer port;
    if (!port.listen(settings.address, settings.port)) {
        std::fprintf(stderr, "talvo-board: http: %s port %u: %s\n", qPrintable(settings.address.toString()),
                     unsigned(settings.port), qPrintable(port.errorString()));
        ++failures;
    } else {
        std::printf("talvo-board: http: %s port %u is free\n", qPrintable(settings.address.toString()),
                    unsigned(port.serverPort()));
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("talvo-board"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALVO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves the plant's lines of today as one page over HTTP."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Settings file."), QStringLiteral("FILE"),
                                    QStringLiteral("/etc/talvo/talvo-board.ini"));
    const QCommandLineOption checkOnly(QStringLiteral("check"),
                                       QStringLiteral("Read the plant once and try the port, then exit."));
    parser.addOptions({config, checkOnly});
    parser.process(app);

    BoardSettings settings;
    try {
        settings = BoardSettings::read(parser.value(config));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "talvo-board: %s\n", e.what());
        return 2;
    }
    if (parser.isSet(checkOnly))
        return check(settings);

    PlantReader reader(settings);
    QHttpServer server;
    serveBoard(server, reader);
    const quint16 port = server.listen(settings.address, settings.port);
    if (port == 0) {
        std::fprintf(stderr, "talvo-board: cannot listen on %s port %u\n", qPrintable(settings.address.toString()),
                     unsigned(settings.port));
        return 1;
    }
    const QString host = settings.address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + settings.address.toString() + QLatin1Char(']')
                             : settings.address.toString();
    std::printf("talvo-board: serving http://%s:%u/\n", qPrintable(host), unsigned(port));
    std::fflush(stdout);
    return app.exec();
}
