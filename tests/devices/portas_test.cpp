// What "PORT.INI" keeps for each port and what makes a port busy, on
// pseudo-terminal pairs: one row per case.
#include "devices/dispositivos.h"
#include "pasta_temporaria_isolada.h"
#include "platform/packet_splitter.h"
#include "support/dialog_recorder.h"
#include "support/pty_pair.h"

#include <QSerialPort>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A record with just the reader's port and speed filled in; the other fields keep their default
// values.
TParametrizacaoPeriferico leitorEm(const QString &porta, int bitsSegundo)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacaoLeitor = porta;
    p.BitsSegundosLeitor = bitsSegundo;
    return p;
}

TEST(Portas, CadaCasoUmaLinha)
{
    const struct {
        const char *caso;
        // A failed ASSERT leaves just the lambda it stands in, so the loop below still goes on to
        // the later rows.
        std::function<void(const PtyPair &, const PtyPair &, DialogRecorder &)> verificar;
    } casos[] = {
        {"each port keeps its own settings in PORT.INI",
         [](const PtyPair &a, const PtyPair &b, DialogRecorder &) {
             {
                 // The inner block destroys both ports before new ones are made, so the settings
                 // cannot come back from the objects themselves.
                 QSerialPort leitor;
                 leitor.setObjectName(QStringLiteral("ComPortLeitor"));
                 ASSERT_TRUE(AbrirPortaLeitor(&leitor, nullptr, leitorEm(a.ponta(), 19200)));
                 QSerialPort balanca;
                 balanca.setObjectName(QStringLiteral("ComPortBalanca"));
                 TParametrizacaoPeriferico p;
                 p.Parametrizado = true;
                 p.PortaComunicacao = b.ponta();
                 p.BitsSegundos = 4800;
                 ASSERT_TRUE(AbrirPortaBalanca(&balanca, p));
                 // The reader closes first, the scale last.
                 FecharDispositivo(&leitor);
                 // Closed last, at 4800. If both ports shared one set of settings, the reader
                 // below would come back with the scale's port and speed instead of its own port
                 // and 19200.
                 FecharDispositivo(&balanca);
             }
             // A station without parameters opens its reader where the reader was.
             QSerialPort leitor;
             leitor.setObjectName(QStringLiteral("ComPortLeitor"));
             platform::PacketSplitter pacote;
             ASSERT_TRUE(AbrirPortaLeitor(&leitor, &pacote, TParametrizacaoPeriferico()));
             EXPECT_EQ(leitor.portName(), a.ponta());
             EXPECT_EQ(leitor.baudRate(), 19200);
             QSerialPort balanca;
             balanca.setObjectName(QStringLiteral("ComPortBalanca"));
             // Without parameters the scale's open reports failure, unlike the reader's, but the
             // port name and speed are still restored.
             EXPECT_FALSE(AbrirPortaBalanca(&balanca, TParametrizacaoPeriferico()));
             EXPECT_EQ(balanca.portName(), b.ponta());
             EXPECT_EQ(balanca.baudRate(), 4800);
         }},
        {"a port another serial port holds is busy for the check and warned at the open",
         [](const PtyPair &a, const PtyPair &, DialogRecorder &dialogos) {
             QSerialPort outra;
             outra.setPortName(a.ponta());
             ASSERT_TRUE(outra.open(QIODevice::ReadWrite));
             EXPECT_FALSE(PortaSerialDisponivel(a.ponta()));
             QSerialPort leitor;
             EXPECT_FALSE(AbrirPortaLeitor(&leitor, nullptr, leitorEm(a.ponta(), 9600)));
             // One dialog in all after the two calls: the check answers through its result, the
             // open warns the user.
             ASSERT_EQ(dialogos.dialogs.size(), 1);
             EXPECT_TRUE(dialogos.dialogs[0].text.contains(a.ponta()));
         }},
        {"a free port passes the check and opens",
         [](const PtyPair &a, const PtyPair &, DialogRecorder &dialogos) {
             // The check has to let go of the port again, or the open that follows would fail.
             EXPECT_TRUE(PortaSerialDisponivel(a.ponta()));
             QSerialPort leitor;
             EXPECT_TRUE(AbrirPortaLeitor(&leitor, nullptr, leitorEm(a.ponta(), 9600)));
             EXPECT_TRUE(leitor.isOpen());
             EXPECT_TRUE(dialogos.dialogs.isEmpty());
         }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Made anew for each row, so that PORT.INI and the recorded dialogs of one row cannot
        // reach the next. pasta comes first and is therefore destroyed last, after the pairs.
        PastaTemporariaIsolada pasta;
        DialogRecorder dialogos;
        PtyPair a, b;
        ASSERT_TRUE(a.pronto() && b.pronto()) << qPrintable(a.erro() + b.erro());
        c.verificar(a, b, dialogos);
    }
}

} // namespace
