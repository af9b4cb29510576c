// Barcode reader: writes each code framed by the start and stop texts to a
// serial device; codes come from the command line, else one a line from
// standard input.
#include "frame_text.h"
#include "serial_writer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Barcode reader simulator"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("device"), QStringLiteral("serial device or pseudo-terminal path"));
    parser.addPositionalArgument(QStringLiteral("codes"), QStringLiteral("codes to send"), QStringLiteral("[code...]"));
    const QCommandLineOption start(QStringLiteral("start"), QStringLiteral("text before each code"),
                                   QStringLiteral("text"), QStringLiteral("\\x02"));
    const QCommandLineOption stop(QStringLiteral("stop"), QStringLiteral("text after each code"),
                                  QStringLiteral("text"), QStringLiteral("\\r\\n"));
    const QCommandLineOption interval(QStringLiteral("interval"), QStringLiteral("milliseconds between codes"),
                                      QStringLiteral("ms"), QStringLiteral("200"));
    parser.addOptions({start, stop, interval});
    parser.process(app);
    QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        parser.showHelp(2);

    QSerialPort port;
    openForWriting(port, args.takeFirst());
    const QByteArray before = decodeFrameText(parser.value(start));
    const QByteArray after = decodeFrameText(parser.value(stop));
    const int pause = parser.value(interval).toInt();
    auto send = [&](const QString &code) {
        writeAll(port, before + code.toLatin1() + after);
        QThread::msleep(pause);
    };
    if (!args.isEmpty()) {
        for (const QString &code : args)
            send(code);
    } else {
        QTextStream in(stdin);
        QString line;
        while (in.readLineInto(&line))
            send(line);
    }
    return 0;
}
