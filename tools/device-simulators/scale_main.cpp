// Serial scale: writes one weight frame to a serial device at a fixed
// interval, as a scale that transmits continuously does.
#include "frame_text.h"
#include "serial_writer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serial scale simulator"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("device"), QStringLiteral("serial device or pseudo-terminal path"));
    const QCommandLineOption frame(QStringLiteral("frame"),
                                   QStringLiteral("frame text; \\r \\n \\t \\\\ \\xHH are decoded"),
                                   QStringLiteral("text"), QStringLiteral("E001234\\r\\n"));
    const QCommandLineOption interval(QStringLiteral("interval"), QStringLiteral("milliseconds between frames"),
                                      QStringLiteral("ms"), QStringLiteral("100"));
    const QCommandLineOption count(QStringLiteral("count"), QStringLiteral("frames to send (0: until stopped)"),
                                   QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions({frame, interval, count});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    QSerialPort port;
    openForWriting(port, parser.positionalArguments().constFirst());
    const QByteArray bytes = decodeFrameText(parser.value(frame));
    const int pause = parser.value(interval).toInt();
    const int total = parser.value(count).toInt();
    for (int sent = 0; total == 0 || sent < total; ++sent) {
        writeAll(port, bytes);
        QThread::msleep(pause);
    }
    return 0;
}
