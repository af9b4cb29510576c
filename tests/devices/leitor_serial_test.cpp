// The barcode reader's packets through the packet splitter, on real
// pseudo-terminal pairs.
#include "devices/dispositivos.h"
#include "pasta_temporaria_isolada.h"
#include "platform/packet_splitter.h"
#include "support/pty_pair.h"
#include "simulador.h"
#include "support/dialog_recorder.h"

#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Joins the two ends of a pseudo-terminal pair: escritor writes raw bytes on one end, porta reads
// them on the other and feeds pacote, whose packet signal the tests record. SetUp opens only the
// writing end; each test opens the reader through abrir().
class LeitorSerial : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.pronto()) << qPrintable(pty.erro());
        parametros.Parametrizado = true;
        parametros.PortaComunicacaoLeitor = pty.ponta();
        parametros.BitsSegundosLeitor = 9600;
        parametros.BitsDadosLeitor = 8;
        parametros.BitsParadaLeitor = 1;
        parametros.StringInicioLeitor = QStringLiteral("\x02");
        parametros.StringFimLeitor = QStringLiteral("\r\n");
        escritor.setPortName(pty.outraPonta());
        ASSERT_TRUE(escritor.open(QIODevice::ReadWrite)) << qPrintable(escritor.errorString());
    }

    bool abrir() { return AbrirPortaLeitor(&porta, &pacote, parametros); }

    // Writes a piece of the stream and lets it reach the reader before the next.
    void escrever(const QByteArray &bytes)
    {
        escritor.write(bytes);
        escritor.waitForBytesWritten(1000);
        // The pause and the event loop pass make each piece a read of its own; without them,
        // pieces could pile up and split frames would go untested. Packets may already be emitted
        // here, so the spy has to exist before the first call.
        QThread::msleep(30);
        QCoreApplication::processEvents();
    }

    QStringList esperarPacotes(QSignalSpy &spy, int quantidade)
    {
        // The count is tested first because wait() only notices signals that arrive after it is
        // called. The loop ends with enough packets or after 3 seconds without a new one.
        while (spy.count() < quantidade && spy.wait(3000)) {
        }
        QStringList pacotes;
        for (const QList<QVariant> &sinal : spy)
            pacotes.append(sinal.at(0).toString());
        return pacotes;
    }

    // Members are destroyed in reverse order, so both ports are gone before the pair closes and
    // TMPDIR is put back.
    PastaTemporariaIsolada pasta;
    DialogRecorder dialogos;
    PtyPair pty;
    QSerialPort escritor;
    QSerialPort porta;
    platform::PacketSplitter pacote;
    TParametrizacaoPeriferico parametros;
};

} // namespace

TEST_F(LeitorSerial, DeliversFramedCodesWithoutStartAndStopTexts)
{
    ASSERT_TRUE(abrir());
    EXPECT_TRUE(porta.isOpen());
    QSignalSpy spy(&pacote, &platform::PacketSplitter::packet);

    // The literal is broken after the start character because a hex escape takes in every hex
    // digit that follows, here the zeros of the code.
    escrever("\x02" "0001234567890123456789012\r\n\x02" "0002\r\n");
    EXPECT_EQ(esperarPacotes(spy, 2), (QStringList{QStringLiteral("0001234567890123456789012"),
                                                   QStringLiteral("0002")}));
    EXPECT_TRUE(dialogos.dialogs.isEmpty());
}

TEST_F(LeitorSerial, JoinsFramesSplitAcrossReadsAndDropsGarbage)
{
    ASSERT_TRUE(abrir());
    QSignalSpy spy(&pacote, &platform::PacketSplitter::packet);

    // Garbage and a frame whose start character was lost come first.
    escrever("ruido");
    escrever("SEMINICIO\r\n");
    // ABCD arrives as AB, then CD with half of the stop text; the other half comes glued to the
    // next frame.
    escrever("\x02" "AB");
    escrever("CD\r");
    escrever("\n\x02" "EF\r\n");
    EXPECT_EQ(esperarPacotes(spy, 2), (QStringList{QStringLiteral("ABCD"), QStringLiteral("EF")}));
}

TEST_F(LeitorSerial, StreamWithoutStopTextDoesNotGrowTheBuffer)
{
    ASSERT_TRUE(abrir());
    QSignalSpy spy(&pacote, &platform::PacketSplitter::packet);

    escrever("\x02");
    const QByteArray bloco(1000, 'x');
    // The division rounds down, and the two extra blocks carry the total past twice MaximoPacote.
    for (int i = 0; i < 2 * platform::PacketSplitter::MaximoPacote / bloco.size() + 2; ++i)
        escrever(bloco);
    // The overlong packet was dropped; the reader still works afterwards.
    escrever("\x02" "OK\r\n");
    EXPECT_EQ(esperarPacotes(spy, 1), QStringList{QStringLiteral("OK")});
}

TEST_F(LeitorSerial, PacketsFromTheReaderSimulator)
{
    ASSERT_TRUE(abrir());
    QSignalSpy spy(&pacote, &platform::PacketSplitter::packet);
    // The simulator writes to this end, so the fixture's own port lets go of it first.
    escritor.close();

    QProcess simulador;
    simulador.start(Simulador("talvo-reader-sim"),
                    {pty.outraPonta(), QStringLiteral("--interval"), QStringLiteral("10"),
                     QStringLiteral("7891234567890"), QStringLiteral("0000000000001")});
    // The packets are awaited before the process, because spy.wait() runs the event loop that
    // reads the port and waitForFinished() does not.
    EXPECT_EQ(esperarPacotes(spy, 2),
              (QStringList{QStringLiteral("7891234567890"), QStringLiteral("0000000000001")}));
    EXPECT_TRUE(simulador.waitForFinished(5000));
    EXPECT_EQ(simulador.exitCode(), 0);
}

// Cases the splitter decides alone, given chunk by chunk.
struct CasoDivisao {
    // Becomes part of the test's name, so it takes only letters, digits and underscores, and no
    // two rows may share it.
    const char *nome;
    const char *inicio;
    const char *fim;
    std::vector<QByteArray> pedacos;
    QStringList pacotes;
};

class DivisaoDePacotes : public testing::TestWithParam<CasoDivisao> {};

TEST_P(DivisaoDePacotes, SplitsTheStream)
{
    const CasoDivisao &caso = GetParam();
    platform::PacketSplitter divisor;
    divisor.setStartString(QString::fromLatin1(caso.inicio));
    divisor.setStopString(QString::fromLatin1(caso.fim));
    QStringList recebidos;
    // The lambda runs inside handleData(), so recebidos is complete when the loop ends, without an
    // event loop.
    QObject::connect(&divisor, &platform::PacketSplitter::packet,
                     [&recebidos](const QString &p) { recebidos.append(p); });
    for (const QByteArray &pedaco : caso.pedacos)
        divisor.handleData(pedaco);
    EXPECT_EQ(recebidos, caso.pacotes);
}

// In the first row x and y lie outside the frames and are dropped. With a start text alone, 12 is
// complete at the second # and 34 at the third, so a code needs the next start to be delivered.
// With neither text nothing marks a boundary, and each chunk is a packet as it comes.
INSTANTIATE_TEST_SUITE_P(
    Casos, DivisaoDePacotes,
    testing::Values(
        CasoDivisao{"MultiCharacterTextsSplitAcrossChunks", "<<", ">>", {"x<", "<ab>", ">y<<c>>"},
                    {QStringLiteral("ab"), QStringLiteral("c")}},
        CasoDivisao{"StopTextOnly", "", "\r", {"12\r34", "\r"}, {QStringLiteral("12"), QStringLiteral("34")}},
        CasoDivisao{"StartTextOnlyEndsAtTheNextStart", "#", "", {"#12#3", "4#"},
                    {QStringLiteral("12"), QStringLiteral("34")}},
        CasoDivisao{"NeitherTextGivesEveryChunk", "", "", {"ab", "c"}, {QStringLiteral("ab"), QStringLiteral("c")}},
        CasoDivisao{"BytesAboveAsciiAreKept", "\x02", "\x03", {"\x02\xe7\xe3o\x03"},
                    {QString::fromLatin1("\xe7\xe3o")}}),
    [](const testing::TestParamInfo<CasoDivisao> &info) { return std::string(info.param.nome); });
