// Network scale: a TCP server that sends one weight frame to every connected
// client at a fixed interval. Prints the port it listens on.
#include "frame_text.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Network scale simulator"));
    parser.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("address to listen on"),
                                    QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port (0: any free port)"),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption frame(QStringLiteral("frame"),
                                   QStringLiteral("frame text; \\r \\n \\t \\\\ \\xHH are decoded"),
                                   QStringLiteral("text"), QStringLiteral("\\x02E001234\\r\\n"));
    const QCommandLineOption interval(QStringLiteral("interval"), QStringLiteral("milliseconds between frames"),
                                      QStringLiteral("ms"), QStringLiteral("100"));
    parser.addOptions({listen, port, frame, interval});
    parser.process(app);

    QTcpServer server;
    if (!server.listen(QHostAddress(parser.value(listen)), quint16(parser.value(port).toUInt()))) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    std::printf("listening on %u\n", unsigned(server.serverPort()));
    std::fflush(stdout);

    QList<QTcpSocket *> clients;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *client = server.nextPendingConnection()) {
            clients.append(client);
            QObject::connect(client, &QTcpSocket::disconnected, [&clients, client] {
                clients.removeOne(client);
                client->deleteLater();
            });
        }
    });
    const QByteArray bytes = decodeFrameText(parser.value(frame));
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QTcpSocket *client : clients)
            client->write(bytes);
    });
    timer.start(parser.value(interval).toInt());
    return app.exec();
}
