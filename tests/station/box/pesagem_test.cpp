// Weighing on the serial-reader line 105 of the demo plant: the reader on a
// pseudo-terminal, the scale on another one or on a loopback socket. Frames
// are "E" (stable) and six weight digits; the weight is read with three
// decimals, or four where a row says so. Each case is one row: what the
// scale sent before and after the box's reader text, and what the box's log
// row shows.
#include "../estacao_teste.h"
#include "station/form/estado_estacao.h"
#include "station/box/mensagens_erro.h"
#include "station/thread_leitura.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/pty_pair.h"
#include "support/test_database.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Writes into the end of the pair that the station does not open, so the bytes arrive at the
// station's port as if a device had sent them. Unbuffered, so they leave with the write. If the
// end cannot be opened nothing is sent, and the caller's wait runs out.
void escrever(const PtyPair &par, const QByteArray &dados)
{
    QFile saida(par.outraPonta());
    if (saida.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        saida.write(dados);
}

// A text counts only if it comes after the box: E012345 sent before it leads to ERROR_0002. With
// three decimals 012345 is 12.345 and is logged as 12345g; with four, 123456 is 12.3456 and
// becomes 12345.6g, with a point whatever the locale.
TEST(Pesagem, SoOTextoDaBalancaDepoisDaCaixaPesaEmFormatoFixo)
{
    testsupport::carregarPlantaDemo();
    const struct {
        const char *caso;
        bool rede;
        int decimais;
        QByteArray antes;
        QByteArray depois;
        const char *preEtiqueta;
        QString peso; // appended to the reader text; empty: refused with ERROR_0002
    } casos[] = {
        {"serial scale, packet only before the box", false, 3, "E012345", "", "1050003", QString()},
        {"network scale, text only before the box", true, 3, "E012345", "", "1050003", QString()},
        {"network scale, text after the box", true, 3, "E099999", "E012345", "1050005", QStringLiteral("12345g")},
        {"fractional grams under a comma locale", false, 4, "", "E123456", "1050007", QStringLiteral("12345.6g")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        PtyPair leitor, balanca;
        ASSERT_TRUE(leitor.pronto() && balanca.pronto()) << qPrintable(leitor.erro() + balanca.erro());
        QTcpServer balancaRede;
        // Port 0 lets the system pick a free port, which is then written to the scale's ip_porta.
        ASSERT_TRUE(balancaRede.listen(QHostAddress::LocalHost, 0));
        QTemporaryDir temporaria;
        qputenv("ClientName", "ESTACAO-DEMO");
        qputenv("TMPDIR", QFile::encodeName(temporaria.path()));
        BoundDataModule dataModule;
        DialogRecorder dialogs;
        testsupport::Connection fixture;
        // Both updates must be done before the station opens and reads its setup. Item 11 is the
        // serial scale and item 12 the network one; padrao is 1 for the one the row uses and 0 for
        // the other. Seven characters are the E and six digits.
        fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta = '%1', porta_leitor = '%2', porta_impressora_1 = '%3' where estacao = 'ESTACAO-DEMO'")
                         .arg(balanca.ponta(), leitor.ponta(), temporaria.filePath(QStringLiteral("etiquetas.zpl"))));
        // STX opens a network frame of seven characters.
        fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca_item set porta = case when id_parametro_balanca_item = 11 then '%1' end, "
                                    "ip_porta = %2, padrao = case when (id_parametro_balanca_item = 12) = %3 then 1 else 0 end, "
                                    "numero_decimais = %4, inicio_string = case when id_parametro_balanca_item = 12 then 2 else 0 end, "
                                    "tamanho_buffer = case when id_parametro_balanca_item = 12 then 7 else 0 end "
                                    "where id_parametro_balanca_item in (11, 12)")
                         .arg(balanca.ponta())
                         .arg(balancaRede.serverPort())
                         .arg(c.rede ? QStringLiteral("true") : QStringLiteral("false"))
                         .arg(c.decimais));
        // Limits the wait for a weight, so that the rows that send none reach their refusal within
        // the time allowed below.
        fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set timeout_pesagem = 1500 where id_linha_producao = 105"));
        // Highest log id before the box, or 0 for an empty table; the row looked for later is the
        // first above it.
        const QString inicioLog = fixture.scalar(QStringLiteral("select coalesce(max(id_producao_automatica), 0) from talvo_pcp.producao_automatica"));

        TEstadoEstacao estado;
        ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estado, 105));
        auto *thread = new TThreadLeitura(estado);
        thread->parametros.utiliza_rendimento = 0;
        ASSERT_NO_FATAL_FAILURE(iniciarLeituraSerial(*thread, estado));
        QTcpSocket *rede = nullptr;
        // The station connects to the scale, so the test waits for that connection before it can
        // send. The socket belongs to the server object and is not deleted here.
        if (c.rede) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return balancaRede.hasPendingConnections(); }, 5000));
            rede = balancaRede.nextPendingConnection();
        }
        auto pesar = [&](const QByteArray &frame) {
            if (rede) {
                rede->write("\x02" + frame);
                rede->flush();
            } else {
                escrever(balanca, frame + "\r");
            }
        };
        // The place where the station leaves the text of the scale in use; the test watches it to
        // know that a text has arrived.
        HandOver &entrada = c.rede ? estado.vRetornossClientBalanca : estado.vRetornoComPortBalanca;
        if (!c.antes.isEmpty()) {
            pesar(c.antes);
            // The early text must have arrived before the reader sends the box. Otherwise it could
            // come in during the weighing and be taken as the box's weight.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !entrada.get().isEmpty(); }, 5000));
        }
        // For 1050003 the text is 000000101, then 0001050003, then R1005%, without a weight at its
        // end.
        const QByteArray codigo = "000000101" + QByteArray(c.preEtiqueta).rightJustified(10, '0') + "R1005%";
        escrever(leitor, codigo + "\r");
        if (!c.depois.isEmpty()) {
            // Sent only once the weighing is active; any sooner, the text would count as one from
            // before the box.
            ASSERT_TRUE(QTest::qWaitFor([&] { return thread->pesagemAtiva.load(); }, 5000));
            pesar(c.depois);
        }

        QString mensagem, stringPlc;
        // The message is the part before the first bar and the logged text is all that follows.
        // The coalesce keeps a null string_plc from turning the whole line null, which would look
        // as if no row had been written.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QString linha = fixture.scalar(QStringLiteral("select mensagem_erro || '|' || coalesce(string_plc, '') from talvo_pcp.producao_automatica "
                                                                "where id_producao_automatica > %1 order by id_producao_automatica limit 1").arg(inicioLog));
            mensagem = linha.section(QLatin1Char('|'), 0, 0);
            stringPlc = linha.section(QLatin1Char('|'), 1);
            return !linha.isEmpty();
        }, 30000));
        if (c.peso.isEmpty()) {
            EXPECT_EQ(mensagem, mensagens_erro::ERROR_0002);
            EXPECT_EQ(stringPlc, QString::fromLatin1(codigo));
        } else {
            // Only the weighing is judged here; the box may still be refused for another reason.
            EXPECT_NE(mensagem, mensagens_erro::ERROR_0002);
            EXPECT_EQ(stringPlc, QString::fromLatin1(codigo) + c.peso);
        }

        thread->DesconectarThread();
        thread->pedirParada();
        // The thread must have ended before it is deleted, as destroying a running QThread aborts
        // the program. Waiting this way keeps the event loop turning, so calls queued to this
        // thread are still served.
        EXPECT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, 10000));
        QCoreApplication::processEvents();
        delete thread;
        qunsetenv("ClientName");
        qunsetenv("TMPDIR");
    }
}

} // namespace
