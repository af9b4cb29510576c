// A raw label printer on the loopback interface: accepts connections as a
// network label printer would (raw port) and appends what each connection
// sent, once it closes, to a file or to standard output. The first line on
// standard output names the port, so callers can listen on port 0; with an
// output file, one more line reports each job written.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Raw label printer sink on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0 = any free)."),
                                        QStringLiteral("port"), QStringLiteral("9100"));
    const QCommandLineOption outputOption(QStringLiteral("output"),
                                          QStringLiteral("File the labels are appended to (default: standard output)."),
                                          QStringLiteral("file"));
    parser.addOption(portOption);
    parser.addOption(outputOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "label-sink: invalid port %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    const QString outputPath = parser.value(outputOption);

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, quint16(port))) {
        std::fprintf(stderr, "label-sink: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    std::printf("label-sink: listening on 127.0.0.1:%u\n", unsigned(server.serverPort()));
    std::fflush(stdout);

    auto append = [&outputPath](const QByteArray &label) {
        if (label.isEmpty())
            return;
        if (outputPath.isEmpty()) {
            std::fwrite(label.constData(), 1, size_t(label.size()), stdout);
            std::fflush(stdout);
            return;
        }
        QFile file(outputPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(label) != label.size()) {
            std::fprintf(stderr, "label-sink: cannot write %s\n", qPrintable(outputPath));
            return;
        }
        file.close();
        std::printf("label-sink: received %lld bytes\n", static_cast<long long>(label.size()));
        std::fflush(stdout);
    };

    // Each connection is one print job: it is written whole when it closes,
    // so jobs of parallel connections never interleave.
    QObject::connect(&server, &QTcpServer::newConnection, [&server, &append] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            auto *received = new QByteArray;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, received] { *received += socket->readAll(); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, received, &append] {
                *received += socket->readAll();
                append(*received);
                delete received;
                socket->deleteLater();
            });
        }
    });
    return app.exec();
}
