#include "support/failure_of.h"
#include "label_fixture.h"

#include "labels/mensagem_operador.h"
#include "labels/saida_impressora.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <cups/cups.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// An ASSERT leaves just this helper, so after a failed open the test is marked failed but its
// caller carries on. The QFile closes on return, which flushes the content before the code under
// test reads it.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

using PrinterOutput = LabelTest;

TEST_F(PrinterOutput, LabelTextGoesToAFileAsUtf8WithOneLineBreak)
{
    // The two calls go to the same port and both texts must be there at the end, so the second
    // send adds to the file. The ç and ã take two bytes each in UTF-8, which a Latin-1 write would
    // not match.
    EnviarTextoPorta(QStringLiteral("^XA^FDCoração^XZ"), port(), true);
    EnviarTextoPorta(QStringLiteral("^XA^FD2^XZ"), port(), false);
    EXPECT_EQ(read(), QStringLiteral("^XA^FDCoração^XZ\r\n^XA^FD2^XZ\r\n").toUtf8());
}

TEST_F(PrinterOutput, EmptyLabelTextOpensNothing)
{
    // Blanks and a line break alone count as empty, and the port file must not even be created.
    EnviarTextoPorta(QStringLiteral("  \r\n"), port(), false);
    EXPECT_FALSE(QFile::exists(port()));
}

TEST_F(PrinterOutput, PrnIsAnOrdinaryPortNameForLabelTexts)
{
    const QString previous = QDir::currentPath();
    // PRN has no directory part, so it resolves against the current directory. The test moves into
    // its own folder for the send and moves back before checking.
    QDir::setCurrent(folder.path());
    EnviarTextoPorta(QStringLiteral("^XA^XZ"), QStringLiteral("PRN"), false);
    QDir::setCurrent(previous);
    EXPECT_EQ(read(QStringLiteral("PRN")), QByteArray("^XA^XZ\r\n"));
}

TEST_F(PrinterOutput, UnopenablePortRaisesThePortMessage)
{
    // The directory "missing" is never created, so opening lp0 for writing cannot create the file
    // either.
    const QString missing = folder.filePath(QStringLiteral("missing/lp0"));
    EXPECT_EQ(failureOf([&] { EnviarTextoPorta(QStringLiteral("^XA^XZ"), missing, false); }),
              QStringLiteral("Problemas ao abrir conexão com a porta ") + missing + QStringLiteral(" da impressora !"));
}

TEST_F(PrinterOutput, NetworkPrinterReceivesTheRawLabel)
{
    LabelSink sink;
    EnviarTextoPorta(QStringLiteral("^XA^FDrede^XZ"), sink.url(), false);
    EXPECT_EQ(sink.waitForJobs(1), QByteArray("^XA^FDrede^XZ\r\n"));
}

TEST_F(PrinterOutput, NetworkPrinterThatNeverAcceptsIsAFailureNotAHang)
{
    // A listener with a full accept queue leaves further connection attempts
    // unanswered, as a printer that has hung does.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at 0, so the system picks a free one; getsockname reads it back for the
    // fillers and the URL.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking sockets let connect return at once although it may never be answered. With
        // a backlog of 0, four attempts are more than the queue holds, so the printer connection
        // made afterwards stays unanswered.
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
        fillers.push_back(filler);
    }
    const QString url = QStringLiteral("tcp://127.0.0.1:%1").arg(ntohs(address.sin_port));
    EXPECT_EQ(failureOf([&] { EnviarTextoPorta(QStringLiteral("^XA^XZ"), url, false); }),
              QStringLiteral("Problemas ao abrir conexão com a porta ") + url + QStringLiteral(" da impressora !"));
    for (const int filler : fillers)
        ::close(filler);
    ::close(listener);
}

TEST_F(PrinterOutput, UnreachableNetworkPrinterIsAFailure)
{
    // Listening and closing again gives a port number that nothing listens on, so the connection
    // is refused at once, unlike the unanswered one above.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 freePort = closed.serverPort();
    closed.close();
    const QString url = QStringLiteral("tcp://127.0.0.1:%1").arg(freePort);
    EXPECT_EQ(failureOf([&] { EnviarTextoPorta(QStringLiteral("^XA^XZ"), url, false); }),
              QStringLiteral("Problemas ao abrir conexão com a porta ") + url + QStringLiteral(" da impressora !"));
}

TEST_F(PrinterOutput, GenericPrinterThatCannotBeReachedIsAFailure)
{
    // No print queue answers here.
    qputenv("CUPS_SERVER", folder.filePath(QStringLiteral("no-cups.sock")).toUtf8());
    // A null server makes CUPS fall back to its default, which it takes from CUPS_SERVER, so this
    // has to follow the qputenv. The same call after qunsetenv keeps later tests from using the
    // dead socket.
    cupsSetServer(nullptr);
    TMensagemOperador gerador;
    writeFile(port(QStringLiteral("label")), "^XA^XZ\n");
    EXPECT_TRUE(EnviarArquivoPorta(gerador, port(QStringLiteral("label")), QStringLiteral("generic")));
    EXPECT_EQ(messages(), QStringList({QStringLiteral("Problemas ao abrir a porta generic da impressora !")}));
    // The queue name is given in lower case above and in upper case here. The wording differs too:
    // text sending speaks of "conexão com a porta", file sending of "a porta".
    EXPECT_EQ(failureOf([&] { EnviarTextoPorta(QStringLiteral("^XA^XZ"), QStringLiteral("GENERIC"), false); }),
              QStringLiteral("Problemas ao abrir conexão com a porta GENERIC da impressora !"));
    qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}

TEST_F(PrinterOutput, PrintFileIsSentAsOneLine)
{
    TMensagemOperador gerador;
    // The file mixes CRLF and LF. Line breaks inside the label are dropped and a single CRLF is
    // added at the end.
    writeFile(port(QStringLiteral("etiqueta_1")), "^XA\r\n^FDum^FS\n^XZ\n");
    EXPECT_FALSE(EnviarArquivoPorta(gerador, port(QStringLiteral("etiqueta_1")), port()));
    EXPECT_EQ(read(), QByteArray("^XA^FDum^FS^XZ\r\n"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(PrinterOutput, PrintFileOutcomes)
{
    TMensagemOperador gerador;
    // A missing print file fails without a message.
    EXPECT_TRUE(EnviarArquivoPorta(gerador, port(QStringLiteral("none")), port()));
    EXPECT_TRUE(messages().isEmpty());
    // An empty one succeeds and sends nothing.
    writeFile(port(QStringLiteral("empty")), "");
    EXPECT_FALSE(EnviarArquivoPorta(gerador, port(QStringLiteral("empty")), port()));
    EXPECT_FALSE(QFile::exists(port()));
    // A port that cannot be opened is reported with the error sound.
    writeFile(port(QStringLiteral("label")), "^XA^XZ\n");
    const QString missing = folder.filePath(QStringLiteral("missing/lp0"));
    EXPECT_TRUE(EnviarArquivoPorta(gerador, port(QStringLiteral("label")), missing));
    // This is an ASSERT because the lines below index dialogs[0], which must not happen on an
    // empty list.
    ASSERT_EQ(recorder.dialogs.size(), 1);
    EXPECT_EQ(recorder.dialogs[0].text,
              QStringLiteral("Problemas ao abrir a porta ") + missing + QStringLiteral(" da impressora !"));
    EXPECT_TRUE(recorder.dialogs[0].sound);
    // Reporting the failure also leaves the message font size at 20 on the object passed in.
    EXPECT_EQ(gerador.tamanhoFonteMsg, 20);
}

TEST_F(PrinterOutput, LowerCasePrnIsAFileForPrintFiles)
{
    TMensagemOperador gerador;
    writeFile(port(QStringLiteral("label")), "^XA\n^XZ\n");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    // The relative name ends up as a file called prn in the current directory, hence the same
    // directory change as in the PRN test.
    EXPECT_FALSE(EnviarArquivoPorta(gerador, port(QStringLiteral("label")), QStringLiteral("prn")));
    QDir::setCurrent(previous);
    EXPECT_EQ(read(QStringLiteral("prn")), QByteArray("^XA^XZ\r\n"));
}

TEST_F(PrinterOutput, PrintFileReachesANetworkPrinter)
{
    LabelSink sink;
    TMensagemOperador gerador;
    writeFile(port(QStringLiteral("label")), "^XA\n^FDrede^FS\n^XZ\n");
    EXPECT_FALSE(EnviarArquivoPorta(gerador, port(QStringLiteral("label")), sink.url()));
    EXPECT_EQ(sink.waitForJobs(1), QByteArray("^XA^FDrede^FS^XZ\r\n"));
}

} // namespace
