/*
 * Runs a station's serial-reader line end to end: codes and weights are written to
 * pseudo-terminals, and the outcome is read back from the production log in the database. The
 * fixture points the demo plant's port settings at those terminals, opens the station state and
 * starts a reading thread on it. Each test then writes a code, with or without a scale text, and
 * waits for a log row newer than the id noted during setup. Setup order matters: ports and
 * environment come first, then the log mark, then the thread.
 */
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
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Writes to the device end of a pair, as the reader or the scale would.
void escrever(const PtyPair &par, const QByteArray &dados)
{
    QFile saida(par.outraPonta());
    if (saida.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        saida.write(dados);
}

// The serial-reader line of the demo plant with its reader and scale on
// pseudo-terminals.
class EstacaoSerial : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }

    void SetUp() override
    {
        ASSERT_TRUE(leitor.pronto() && balanca.pronto()) << qPrintable(leitor.erro() + balanca.erro());
        qputenv("ClientName", "ESTACAO-DEMO");
        qputenv("TMPDIR", QFile::encodeName(temporaria.path()));
        fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta = '%1', porta_leitor = '%2', porta_impressora_1 = '%3' where estacao = 'ESTACAO-DEMO'")
                         .arg(balanca.ponta(), leitor.ponta(), temporaria.filePath(QStringLiteral("etiquetas.zpl"))));
        fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca_item set porta = '%1' where id_parametro_balanca_item = 11").arg(balanca.ponta()));
        fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set timeout_pesagem = 1500 where id_linha_producao = 105"));
        // Taken before the thread starts, so a row this test causes has a higher id; an empty
        // table gives 0.
        inicioLog = fixture.scalar(QStringLiteral("select coalesce(max(id_producao_automatica), 0) from talvo_pcp.producao_automatica"));
        ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estado, 105));
        thread = new TThreadLeitura(estado);
        thread->parametros.utiliza_rendimento = 0;
        ASSERT_NO_FATAL_FAILURE(iniciarLeituraSerial(*thread, estado));
    }

    void TearDown() override
    {
        // Still null if setup failed before creating the thread, since googletest runs TearDown
        // after a fatal failure in SetUp too.
        if (thread) {
            thread->DesconectarThread();
            thread->pedirParada();
            // qWaitFor keeps this thread's event loop turning while the reading thread winds down.
            EXPECT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, 10000));
            QCoreApplication::processEvents();
            delete thread;
        }
        qunsetenv("ClientName");
        qunsetenv("TMPDIR");
    }

    // Polls for up to 10 seconds, well beyond the 1500 ms weighing timeout. It returns the message
    // and the text, split at the bar. On a timeout, splitting the empty string gives a single
    // element, so the callers' check for size 2 fails before they index the list.
    QStringList aguardarLog()
    {
        QStringList linha;
        const bool chegou = QTest::qWaitFor([&] {
            testsupport::Connection leitura;
            const QString mensagem = leitura.scalar(
                QStringLiteral("select mensagem_erro || '|' || coalesce(string_plc, '') from talvo_pcp.producao_automatica "
                               "where id_producao_automatica > %1 order by 1 limit 1").arg(inicioLog));
            linha = mensagem.split(QLatin1Char('|'));
            return !mensagem.isEmpty();
        }, 10000);
        EXPECT_TRUE(chegou);
        return linha;
    }

    // Members are destroyed in reverse order, so the station state goes before the database
    // members and the terminals.
    PtyPair leitor;
    PtyPair balanca;
    QTemporaryDir temporaria;
    BoundDataModule dataModule;
    testsupport::Connection fixture;
    DialogRecorder dialogs;
    TEstadoEstacao estado;
    TThreadLeitura *thread = nullptr;
    QString inicioLog;
};

// 25 characters: product 000000101, pre-label 0001050001, then R1005%, whose last two digits are
// the pieces. A weighed box appends its grams and a g.
const QByteArray codigoLeitor = "0000001010001050001R1005%";

TEST_F(EstacaoSerial, PesoDaBalancaCompletaOTextoDaCaixa)
{
    escrever(leitor, codigoLeitor + "\r");
    // The scale keeps sending while the box is weighed.
    for (int i = 0; i < 6; ++i) {
        // Six sends 150 ms apart take about 900 ms, inside the 1500 ms weighing timeout.
        QTest::qWait(150);
        escrever(balanca, "E012345\r");
    }
    const QStringList linha = aguardarLog();
    ASSERT_EQ(linha.size(), 2);
    EXPECT_EQ(linha[1], QString::fromLatin1(codigoLeitor) + QStringLiteral("12345g")) << qPrintable(linha[0]);
}

TEST_F(EstacaoSerial, SemPesoNoPrazoRecusaComErro0002)
{
    escrever(leitor, codigoLeitor + "\r");
    const QStringList linha = aguardarLog();
    ASSERT_EQ(linha.size(), 2);
    EXPECT_EQ(linha[0], mensagens_erro::ERROR_0002);
    // With no weight the row holds the code alone, without a grams suffix.
    EXPECT_EQ(linha[1], QString::fromLatin1(codigoLeitor));
}

TEST_F(EstacaoSerial, LeituraForaDoTamanhoRecusaComErro0019)
{
    // Dropping the final % leaves 24 characters, one short of a full code.
    escrever(leitor, codigoLeitor.left(24) + "\r");
    const QStringList linha = aguardarLog();
    ASSERT_EQ(linha.size(), 2);
    EXPECT_EQ(linha[0], mensagens_erro::ERROR_0019 + QStringLiteral(": ") + QString::fromLatin1(codigoLeitor.left(24)));
    // The row's text is 29 zeros and a g; what was really read appears only in the message.
    EXPECT_EQ(linha[1], QString(29, QLatin1Char('0')) + QLatin1Char('g'));
}

// A misread code with letters for the product or the pieces is no box: one
// row with the code, no weighing, and the run reads the next code.
struct CodigoInvalido {
    QByteArray codigo;
    // The exact characters the refusal quotes: the first nine for the product, or the two before
    // the % for the pieces.
    QString campo;
};

class EstacaoSerialCodigoInvalido : public EstacaoSerial, public ::testing::WithParamInterface<CodigoInvalido> {};

TEST_P(EstacaoSerialCodigoInvalido, NaoEhCaixaEAExecucaoContinua)
{
    escrever(leitor, GetParam().codigo + "\r");
    const QStringList linha = aguardarLog();
    ASSERT_EQ(linha.size(), 2);
    EXPECT_EQ(linha[0], mensagens_erro::ERROR_9999 + QStringLiteral("-'%1' não é um número inteiro válido").arg(GetParam().campo));
    EXPECT_EQ(linha[1], QString::fromLatin1(GetParam().codigo));
    EXPECT_FALSE(thread->pesagemAtiva.load());
    EXPECT_TRUE(thread->isRunning());
    EXPECT_FALSE(estado.vErroThread);
}

INSTANTIATE_TEST_SUITE_P(LetrasNoProdutoOuNasPecas, EstacaoSerialCodigoInvalido,
                         ::testing::Values(CodigoInvalido{"00000AB010001050001R1005%", QStringLiteral("00000AB01")},
                                           CodigoInvalido{"0000001010001050001R10X5%", QStringLiteral("X5")}));

// The ports, splitters and scale socket of a run go with it: the next run
// reads the same devices alone, and its scale text completes its box.
TEST_F(EstacaoSerial, NovaExecucaoPesaComSuasPropriasPortas)
{
    thread->DesconectarThread();
    thread->pedirParada();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, 10000));
    QCoreApplication::processEvents();
    delete thread;
    // Reusing the fixture's pointer leaves the second run for TearDown to stop and delete.
    thread = new TThreadLeitura(estado);
    thread->parametros.utiliza_rendimento = 0;
    ASSERT_NO_FATAL_FAILURE(iniciarLeituraSerial(*thread, estado));

    escrever(leitor, codigoLeitor + "\r");
    // The scale text is sent only once here, so it must wait until weighing is active.
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->pesagemAtiva.load(); }, 5000));
    escrever(balanca, "E012345\r");
    const QStringList linha = aguardarLog();
    ASSERT_EQ(linha.size(), 2);
    EXPECT_EQ(linha[1], QString::fromLatin1(codigoLeitor) + QStringLiteral("12345g")) << qPrintable(linha[0]);
}

} // namespace
