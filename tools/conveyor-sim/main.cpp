// A Torfresma or WR conveyor controller: connects to the station's server,
// sends one box text at a time and prints each answer the station gives.
// Retries the connection until the station listens. With --max-segment, each
// text leaves in pieces of random size, as a busy network delivers it.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTcpSocket>
#include <QThread>
#include <cstdio>
#include <random>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Conveyor controller that sends box texts to the station"));
    parser.addHelpOption();
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("Station address."), QStringLiteral("host"),
                                        QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Station port."), QStringLiteral("port"));
    const QCommandLineOption intervalOption(QStringLiteral("interval"), QStringLiteral("Milliseconds between boxes."),
                                            QStringLiteral("ms"), QStringLiteral("1500"));
    const QCommandLineOption waitOption(QStringLiteral("connect-timeout"), QStringLiteral("Seconds to wait for the station."),
                                        QStringLiteral("s"), QStringLiteral("20"));
    const QCommandLineOption segmentOption(QStringLiteral("max-segment"),
                                           QStringLiteral("Sends each text in pieces of 1 to this many bytes, at random (0: whole)."),
                                           QStringLiteral("bytes"), QStringLiteral("0"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the random pieces."), QStringLiteral("n"),
                                        QStringLiteral("1"));
    parser.addOptions({hostOption, portOption, intervalOption, waitOption, segmentOption, seedOption});
    parser.addPositionalArgument(QStringLiteral("texts"), QStringLiteral("Box texts to send, in order."));
    parser.process(app);

    const quint16 port = quint16(parser.value(portOption).toUInt());
    const int interval = parser.value(intervalOption).toInt();
    QTcpSocket socket;
    for (int tentativa = 0; tentativa < parser.value(waitOption).toInt() * 4; ++tentativa) {
        socket.connectToHost(parser.value(hostOption), port);
        if (socket.waitForConnected(250))
            break;
        socket.abort();
        QThread::msleep(250);
    }
    if (socket.state() != QAbstractSocket::ConnectedState) {
        std::fprintf(stderr, "conveyor-sim: station not reachable on port %u\n", unsigned(port));
        return 1;
    }
    const int maxSegment = parser.value(segmentOption).toInt();
    std::mt19937 random(parser.value(seedOption).toUInt());
    // Each piece goes out on its own segment.
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    for (const QString &texto : parser.positionalArguments()) {
        std::printf("conveyor-sim: sent %s\n", qPrintable(texto));
        std::fflush(stdout);
        const QByteArray bytes = texto.toLatin1();
        qsizetype pieces = 0;
        for (qsizetype at = 0; at < bytes.size(); ++pieces) {
            const qsizetype size = maxSegment > 0 ? std::uniform_int_distribution<qsizetype>(1, maxSegment)(random) : bytes.size();
            socket.write(bytes.mid(at, size));
            socket.waitForBytesWritten(1000);
            at += size;
            if (at < bytes.size())
                QThread::msleep(2);
        }
        if (maxSegment > 0)
            std::printf("conveyor-sim: in %lld pieces\n", static_cast<long long>(pieces));
        if (socket.waitForReadyRead(interval))
            std::printf("conveyor-sim: answer %s\n", qPrintable(QString::fromLatin1(socket.readAll())));
        else
            std::printf("conveyor-sim: no answer\n");
        std::fflush(stdout);
        QThread::msleep(ulong(interval / 3));
    }
    return 0;
}
