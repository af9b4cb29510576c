// The Asuan line with the recording stand-in of the tag client: the demo
// station's tags ESTEIRA.PRONTO (write, slot 98), ESTEIRA.IDENTIFICADOR
// (slot 99) and ESTEIRA.DADOS[0..31] on line 104, whose pre-labels
// 1040001-1040010 belong to order 9004 (products 101 and 102). The test plays
// the PLC: it fills the data tags, raises the identifier and watches what the
// station writes back.
#include "../estacao_teste.h"
#include "station/links/conexao_opc.h"
#include "station/form/estado_estacao.h"
#include "station/box/mensagens_erro.h"
#include "station/form/producao_automatizada.h"
#include "station/thread_leitura.h"
#include "station/links/vinculo_asuan.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/log_producao.h"
#include "support/qstring_printer.h"
#include "support/test_database.h"
#include "support/wtclient_gravador.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

using testsupport::LinhaProducao;

class CicloAsuan : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }

    void SetUp() override
    {
        qputenv("ClientName", "ESTACAO-DEMO");
        fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set plc_tag_server = '127.0.0.1:1502/1', "
                                    "porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO'")
                         .arg(pasta.filePath(QStringLiteral("impressora.zpl"))));
        QObject::connect(&estado, &TEstadoEstacao::monitorLine, [this](const QString &linha) { monitor << linha; });
    }

    void TearDown() override
    {
        parar();
        qunsetenv("ClientName");
    }

    void abrirLinha()
    {
        ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estado, 104));
    }

    void iniciar()
    {
        abrirLinha();
        thread = new TThreadLeitura(estado);
        thread->LimparVariaveis();
        thread->parametros.utiliza_rendimento = 0;
        thread->start();
    }

    void parar()
    {
        if (!thread)
            return;
        thread->DesconectarThread();
        thread->pedirParada();
        EXPECT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, 10000));
        QCoreApplication::processEvents();
        delete thread;
        thread = nullptr;
    }

    // Monitor lines received so far that contain `trecho`.
    int linhasDoMonitor(const QString &trecho) const { return int(monitor.filter(trecho).size()); }

    // Waits (running the event loop) for `n` more polls of the identifier.
    void aguardarLeituras(int n)
    {
        const int antes = plc.leituras(WTClientGravador::identificador);
        EXPECT_TRUE(QTest::qWaitFor([&] { return plc.leituras(WTClientGravador::identificador) >= antes + n; }, 30000));
    }

    TConexaoOPC &opc() const { return qobject_cast<TVinculoAsuan *>(thread->vinculo())->opc(); }

    // The station has written `escritas` tags, the last one "ready".
    void aguardarPronto(int escritas)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return plc.escritas().size() >= escritas; }, 10000)) << qPrintable(plc.escritas().join(' '));
        EXPECT_EQ(plc.escritas().value(escritas - 1), WTClientGravador::pronto + QStringLiteral("=1"));
    }

    // The box was taken (identifier reset) and the station is ready again.
    void aguardarCaixaTomada()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return plc.valor(WTClientGravador::identificador) == QLatin1String("0") &&
                   plc.escritas().constLast() == WTClientGravador::pronto + QStringLiteral("=1");
        }, 10000)) << qPrintable(plc.escritas().join(' '));
    }

    QTemporaryDir pasta;
    WTClientGravador plc;
    BoundDataModule dataModule;
    testsupport::Connection fixture;
    DialogRecorder dialogs;
    TEstadoEstacao estado;
    TThreadLeitura *thread = nullptr;
    testsupport::LogProducao registro;
    QStringList monitor;
};

const QString fimDaInterrupcao = QStringLiteral("Comunicação com a PLC restabelecida");

TEST_F(CicloAsuan, PartidaRegistraCadaSlotUmaVezComSeuHandle)
{
    iniciar();
    const QStringList chamadas = plc.chamadas();
    ASSERT_GE(chamadas.size(), 37);
    EXPECT_EQ(chamadas[0], QStringLiteral("ConnectOPC(,127.0.0.1:1502/1,-1)"));
    EXPECT_EQ(chamadas[1], QStringLiteral("AddOPCGroup(7,,0,0)"));
    EXPECT_EQ(chamadas[2], QStringLiteral("NumberOfOPCItems(7)"));
    EXPECT_EQ(chamadas[3], QStringLiteral("AddOPCItem(ESTEIRA.PRONTO)=100"));
    EXPECT_EQ(chamadas[4], QStringLiteral("AddOPCItem(ESTEIRA.IDENTIFICADOR)=101"));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(chamadas[5 + i], QStringLiteral("AddOPCItem(ESTEIRA.DADOS[%1])=%2").arg(i).arg(102 + i));
    EXPECT_EQ(chamadas.filter(QStringLiteral("AddOPCItem")).size(), 34);
    EXPECT_EQ(opc().itensRegistrados(), 34);
    EXPECT_EQ(opc().handleDoSlot(TVinculoAsuan::slotEscrita), 100);
    EXPECT_EQ(opc().handleDoSlot(TVinculoAsuan::slotIdentificador), 101);
    EXPECT_EQ(opc().handleDoSlot(31), 133);
    EXPECT_EQ(opc().itens().size(), 34);
    EXPECT_EQ(opc().itens().value(2), QStringLiteral("ESTEIRA.DADOS[0]"));
    // Ready for the first box.
    aguardarPronto(1);
    EXPECT_TRUE(registro.linhas().isEmpty());
}

TEST_F(CicloAsuan, CaixaGravadaComHandshakeEmOrdem)
{
    iniciar();
    aguardarPronto(1);
    const QByteArray texto = testsupport::textoCaixa("101", "1040001", "05", "12345");
    plc.oferecerCaixa(texto);
    const QList<LinhaProducao> linhas = registro.aguardar(1);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::GeradoLoteEntrada);
    EXPECT_EQ(linhas[0].stringPlc, QString::fromLatin1(texto));
    aguardarPronto(4);
    EXPECT_EQ(plc.escritas(), (QStringList{QStringLiteral("ESTEIRA.PRONTO=1"), QStringLiteral("ESTEIRA.PRONTO=0"),
                                           QStringLiteral("ESTEIRA.IDENTIFICADOR=0"), QStringLiteral("ESTEIRA.PRONTO=1")}));
    EXPECT_EQ(plc.valor(WTClientGravador::identificador), QStringLiteral("0"));
    // The library's stamp of the last read, 2000-01-01 00:00 UTC.
    EXPECT_EQ(opc().ultimoCarimbo(), QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST_F(CicloAsuan, TextoMontadoDosDadosERepeticaoRecusadaUmaVez)
{
    iniciar();
    aguardarPronto(1);
    // Character codes 48 and 49 and nothing else: the text "01".
    plc.oferecerCaixa("01");
    QList<LinhaProducao> linhas = registro.aguardar(1);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].stringPlc, QStringLiteral("01"));
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::ERROR_0001);
    aguardarPronto(4);

    // The identifier raised again over the same data: the text equals the
    // previous one and the box is refused, once, with no text.
    plc.oferecerCaixa("01");
    linhas = registro.aguardar(2);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[1].mensagem, mensagens_erro::ERROR_0001);
    EXPECT_EQ(linhas[1].stringPlc, QStringLiteral("<null>"));
    aguardarPronto(7);
    EXPECT_EQ(plc.valor(WTClientGravador::identificador), QStringLiteral("0"));
    // The next box is the third row: the repetition was logged only once.
    plc.oferecerCaixa(testsupport::textoCaixa("101", "1049999", "05", "12345"));
    linhas = registro.aguardar(3);
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[2].mensagem, mensagens_erro::ERROR_0004);
}

// Letters in the tags where the station reads the product: no box, refused
// as the general error, and the station takes the next box.
TEST_F(CicloAsuan, TextoComLetrasNoProdutoEhRecusadoEALinhaContinua)
{
    iniciar();
    aguardarPronto(1);
    plc.oferecerCaixa("ABCDEFGHI1040003R1005%12345g");
    QList<LinhaProducao> linhas = registro.aguardar(1);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::ERROR_9999 + QStringLiteral("-'ABCDEFGHI' não é um número inteiro válido"));
    EXPECT_EQ(linhas[0].stringPlc, QStringLiteral("ABCDEFGHI1040003R1005%12345g"));
    aguardarPronto(4);
    plc.oferecerCaixa(testsupport::textoCaixa("101", "1049998", "05", "12345"));
    linhas = registro.aguardar(2);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[1].mensagem, mensagens_erro::ERROR_0004);
    EXPECT_FALSE(estado.vErroThread);
    EXPECT_TRUE(thread->isRunning());
}

TEST_F(CicloAsuan, PecasZeradasSaoRecusadasSoNaAsuan)
{
    iniciar();
    aguardarPronto(1);
    plc.oferecerCaixa(testsupport::textoCaixa("101", "1040003", "00", "12345"));
    const QList<LinhaProducao> linhas = registro.aguardar(1);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::ERROR_0010);
    EXPECT_EQ(linhas[0].linha, QStringLiteral("104"));
}

TEST_F(CicloAsuan, FalhasDePartidaAbandonamOInicio)
{
    const QString servidorLongo = QString(120, QLatin1Char('s'));
    const struct {
        const char *caso;
        std::function<void(WTClientGravador &)> preparar;
        QString erro;
        bool gravaLog;
        bool conectou;
    } casos[] = {
        // The test binary's folder has no libwtclient.so.
        {"biblioteca ausente", [](WTClientGravador &) { platform::usarWTClient(nullptr); }, mensagens_erro::ERROR_9994, true, false},
        {"estação sem parâmetros", [](WTClientGravador &) { qputenv("ClientName", "OUTRA"); }, mensagens_erro::ERROR_9994, true, false},
        {"servidor inacessível", [](WTClientGravador &g) { g.definirServidorInacessivel(true); }, mensagens_erro::ERROR_9995, false, false},
        {"sem identificador", [](WTClientGravador &g) { g.removerTag(WTClientGravador::identificador); }, mensagens_erro::ERROR_9996, true, true},
        {"sem tag de escrita", [](WTClientGravador &g) { g.removerTag(WTClientGravador::pronto); }, mensagens_erro::ERROR_9998, true, true},
        {"tag de dados faltando", [](WTClientGravador &g) { g.removerTag(WTClientGravador::dado(17)); }, mensagens_erro::ERROR_9993, true, true},
    };
    int linhasEsperadas = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // A recorder of the case's own; the case may also take it away.
        WTClientGravador gravador;
        abrirLinha();
        c.preparar(gravador);
        estado.estacao = qEnvironmentVariable("ClientName");
        dialogs.dialogs.clear();
        estado.vErroThread = false;
        EXPECT_THROW({ TThreadLeitura t(estado); }, AbortoSilencioso);
        EXPECT_TRUE(estado.vErroThread);
        if (c.gravaLog)
            ++linhasEsperadas;
        const QList<LinhaProducao> linhas = registro.linhas();
        ASSERT_EQ(linhas.size(), linhasEsperadas);
        if (c.gravaLog) {
            EXPECT_EQ(linhas.last().mensagem, c.erro);
            EXPECT_EQ(linhas.last().stringPlc, QStringLiteral("<null>"));
        }
        const QStringList chamadas = gravador.chamadas();
        // The link opened is released with the abandoned start.
        EXPECT_EQ(chamadas.contains(QStringLiteral("DisconnectOPC(7)")), c.conectou) << qPrintable(chamadas.join('\n'));
        if (c.erro == mensagens_erro::ERROR_9995) {
            ASSERT_EQ(dialogs.dialogs.size(), 1);
            EXPECT_EQ(dialogs.dialogs[0].text, mensagens_erro::ERROR_9995);
            EXPECT_EQ(dialogs.dialogs[0].caption, QStringLiteral(".:: Advertência ::."));
            EXPECT_EQ(chamadas.size(), 1);
        } else {
            EXPECT_TRUE(dialogs.dialogs.isEmpty());
        }
        if (c.erro == mensagens_erro::ERROR_9994) {
            EXPECT_TRUE(chamadas.isEmpty());
        }
        qputenv("ClientName", "ESTACAO-DEMO");
    }
    // The start-up failure of the library is logged on the selected line.
    EXPECT_EQ(registro.linhas().first().linha, QStringLiteral("104"));

    // A server name of 120 characters goes cut to 100.
    fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set plc_tag_server = '%1' where estacao = 'ESTACAO-DEMO'").arg(servidorLongo));
    WTClientGravador gravador;
    abrirLinha();
    TThreadLeitura longo(estado);
    EXPECT_EQ(gravador.chamadas().value(0), QStringLiteral("ConnectOPC(,%1,-1)").arg(QString(100, QLatin1Char('s'))));
}

TEST_F(CicloAsuan, FalhasDoVinculoDuranteAExecucaoUmaLinhaPorInterrupcao)
{
    iniciar();
    aguardarPronto(1);
    plc.definirFalhaLeitura(WTClientGravador::identificador, true);
    QList<LinhaProducao> linhas = registro.aguardar(1);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::ERROR_9996);
    // Further failed polls of the same outage add no row.
    aguardarLeituras(2);
    plc.definirFalhaLeitura(WTClientGravador::identificador, false);
    // A failure within the same outage would add no row either: the next
    // one starts once this one is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return linhasDoMonitor(fimDaInterrupcao) == 1; }, 10000));

    // The data tags fail while a box is raised: ERROR_9997, and the box is
    // recorded once they answer again.
    plc.definirFalhaLeitura(WTClientGravador::dado(3), true);
    const QByteArray texto = testsupport::textoCaixa("102", "1040002", "05", "18870");
    plc.oferecerCaixa(texto);
    linhas = registro.aguardar(2);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[1].mensagem, mensagens_erro::ERROR_9997);
    plc.definirFalhaLeitura(WTClientGravador::dado(3), false);
    linhas = registro.aguardar(3);
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[2].mensagem, mensagens_erro::GeradoLoteEntrada);
    EXPECT_EQ(linhas[2].stringPlc, QString::fromLatin1(texto));

    // The PLC refuses the handshake writes: the box is recorded, then the
    // next poll reports ERROR_9998, once.
    aguardarCaixaTomada();
    plc.definirFalhaEscrita(WTClientGravador::pronto, true);
    plc.oferecerCaixa(testsupport::textoCaixa("102", "1040004", "05", "18000"));
    linhas = registro.aguardar(5);
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas[3].mensagem, mensagens_erro::GeradoLoteEntrada);
    EXPECT_EQ(linhas[4].mensagem, mensagens_erro::ERROR_9998);
    // The refusal's own "ready" write fails too: still the one row.
    aguardarLeituras(2);
    EXPECT_EQ(registro.linhas().size(), 5);
    EXPECT_TRUE(thread->isRunning());
}

// The PLC switched off: for many turns the identifier cannot be read and the
// "ready" write of the outage's refusal is refused too. One row with the
// first failure's code, one monitor line when the PLC is back, and the PLC
// told again that the station is ready.
TEST_F(CicloAsuan, InterrupcaoLongaDoVinculoUmaLinhaNoLogEUmaNoMonitorAoFim)
{
    iniciar();
    aguardarPronto(1);
    const int escritasAntes = int(plc.escritas().size());
    plc.definirFalhaLeitura(WTClientGravador::identificador, true);
    plc.definirFalhaEscrita(WTClientGravador::pronto, true);
    registro.aguardar(1);
    aguardarLeituras(6);
    QList<LinhaProducao> linhas = registro.linhas();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::ERROR_9996);
    EXPECT_EQ(linhas[0].stringPlc, QStringLiteral("<null>"));
    // The refusal tried its "ready" write, which the PLC refused.
    EXPECT_TRUE(plc.escritas().mid(escritasAntes).contains(WTClientGravador::pronto + QStringLiteral("=1")));
    EXPECT_EQ(plc.valor(WTClientGravador::pronto), QStringLiteral("1"));
    EXPECT_EQ(linhasDoMonitor(fimDaInterrupcao), 0);

    plc.definirNumero(WTClientGravador::pronto, 0);
    plc.definirFalhaLeitura(WTClientGravador::identificador, false);
    plc.definirFalhaEscrita(WTClientGravador::pronto, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return linhasDoMonitor(fimDaInterrupcao) == 1; }, 10000));
    EXPECT_TRUE(monitor.filter(fimDaInterrupcao).constFirst().contains(mensagens_erro::ERROR_9996.left(10)));
    EXPECT_EQ(plc.valor(WTClientGravador::pronto), QStringLiteral("1"));
    aguardarLeituras(3);
    EXPECT_EQ(registro.linhas().size(), 1);
    EXPECT_EQ(linhasDoMonitor(fimDaInterrupcao), 1);

    // The next box is handled as usual.
    plc.oferecerCaixa(testsupport::textoCaixa("101", "1049998", "05", "12345"));
    linhas = registro.aguardar(2);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[1].mensagem, mensagens_erro::ERROR_0004);
}

// A box is recorded while its handshake writes no longer reach the PLC, and
// then the reads fail too. When the PLC is back its identifier is still
// raised over the same box: that box is taken again without a row, never
// refused as already used.
TEST_F(CicloAsuan, CaixaGravadaAntesDaQuedaEhTomadaDeNovoSemRecusa)
{
    // A pre-label of its own, which no other test records.
    fixture.exec(QStringLiteral("insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, "
                                "codigo_empresa, amostra, data_criacao) values (1040021, 'ASU0021', 104, 1001, 1, 'N', current_date) "
                                "on conflict do nothing"));
    iniciar();
    aguardarPronto(1);
    plc.definirFalhaEscrita(WTClientGravador::pronto, true);
    plc.definirFalhaEscrita(WTClientGravador::identificador, true);
    const QByteArray texto = testsupport::textoCaixa("101", "1040021", "05", "12345");
    plc.oferecerCaixa(texto);
    QList<LinhaProducao> linhas = registro.aguardar(2);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::GeradoLoteEntrada);
    EXPECT_EQ(linhas[0].stringPlc, QString::fromLatin1(texto));
    EXPECT_EQ(linhas[1].mensagem, mensagens_erro::ERROR_9998);
    plc.definirFalhaLeitura(WTClientGravador::identificador, true);
    aguardarLeituras(3);
    EXPECT_EQ(plc.valor(WTClientGravador::identificador), QStringLiteral("1"));

    plc.definirFalhaLeitura(WTClientGravador::identificador, false);
    plc.definirFalhaEscrita(WTClientGravador::pronto, false);
    plc.definirFalhaEscrita(WTClientGravador::identificador, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return linhasDoMonitor(fimDaInterrupcao) == 1; }, 10000));
    aguardarCaixaTomada();
    aguardarLeituras(3);
    linhas = registro.linhas();
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhasDoMonitor(QStringLiteral("Caixa já tomada lida de novo: ") + QString::fromLatin1(texto)), 1);
    EXPECT_EQ(fixture.scalar(QStringLiteral("select count(*) from talvo_pcp.producao_automatica where id_pre_etiqueta = 1040021 "
                                            "and id_producao_automatica > %1").arg(registro.inicio())), QStringLiteral("1"));
}

// The form: the stop writes 0 to the write tag and releases the link; the
// timer restarts the run with a new thread every 25 minutes.
class FormularioAsuan : public CicloAsuan {
protected:
    void SetUp() override
    {
        CicloAsuan::SetUp();
        form = std::make_unique<TF_ProducaoAutomatizada>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->DBLookupComboBox1->setCurrentIndex(form->DBLookupComboBox1->findData(qlonglong(104)));
    }
    void TearDown() override
    {
        if (form->emExecucao())
            form->btnInicioClick();
        form.reset();
        CicloAsuan::TearDown();
    }
    std::unique_ptr<TF_ProducaoAutomatizada> form;
};

TEST_F(FormularioAsuan, PararEscreveZeroEReiniciarPeloTimerCriaNovaThread)
{
    form->btnInicioClick();
    ASSERT_TRUE(form->emExecucao());
    EXPECT_TRUE(form->TimerThread->isActive());
    EXPECT_EQ(form->TimerThread->interval(), 1500000);
    TThreadLeitura *primeira = form->estado.thread();
    aguardarPronto(1);

    QSignalSpy fimDaPrimeira(primeira, &QThread::finished);
    QMetaObject::invokeMethod(form->TimerThread, "timeout");
    ASSERT_TRUE(form->emExecucao());
    TThreadLeitura *segunda = form->estado.thread();
    EXPECT_NE(segunda, primeira);
    // The replaced run's end leaves the new run's status alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fimDaPrimeira.count() == 1; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_NE(form->edtprogresso->text(), QStringLiteral("Parado"));
    QStringList chamadas = plc.chamadas();
    EXPECT_EQ(chamadas.filter(QStringLiteral("ConnectOPC")).size(), 2);
    const int desconexao = chamadas.indexOf(QStringLiteral("DisconnectOPC(7)"));
    ASSERT_GE(desconexao, 0);
    // Stop: "not ready" written, then every item, the group and the link
    // released; only then the new run connects.
    const QStringList antes = chamadas.mid(0, desconexao).filter(QStringLiteral("WriteOPCItem"));
    EXPECT_EQ(antes.constLast(), QStringLiteral("WriteOPCItem(ESTEIRA.PRONTO,0)"));
    EXPECT_EQ(chamadas.mid(0, desconexao).filter(QStringLiteral("RemoveOPCItem")).size(), 34);
    EXPECT_EQ(chamadas.value(desconexao - 1), QStringLiteral("RemoveOPCGroup(7,1)"));
    EXPECT_LT(desconexao, chamadas.lastIndexOf(QStringLiteral("ConnectOPC(,127.0.0.1:1502/1,-1)")));

    // The new run takes boxes.
    plc.oferecerCaixa(testsupport::textoCaixa("101", "1040005", "05", "12345"));
    const QList<LinhaProducao> linhas = registro.aguardar(1);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::GeradoLoteEntrada);

    form->btnInicioClick();
    EXPECT_FALSE(form->emExecucao());
    EXPECT_FALSE(form->TimerThread->isActive());
    chamadas = plc.chamadas();
    EXPECT_EQ(chamadas.filter(QStringLiteral("DisconnectOPC")).size(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->estado.thread() == nullptr; }, 10000));
    EXPECT_EQ(plc.valor(WTClientGravador::pronto), QStringLiteral("0"));
}

// The operator stops while boxes come and go: whatever the run is doing, a
// box half handled included, the last write the PLC sees is "0" on the
// write tag. Each stop comes at another point of a box's handling, so the
// stop races the box's final "ready" again and again.
TEST_F(FormularioAsuan, PararDuranteUmaCaixaDeixaZeroComoUltimaEscrita)
{
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const int chamadasAntes = int(plc.chamadas().size());
        form->btnInicioClick();
        ASSERT_TRUE(form->emExecucao());
        QSignalSpy fim(form->estado.thread(), &QThread::finished);
        ASSERT_TRUE(QTest::qWaitFor([&] { return plc.valor(WTClientGravador::pronto) == QLatin1String("1"); }, 10000));
        // A pre-label nobody knows: refused at once, then "ready" again.
        plc.oferecerCaixa(testsupport::textoCaixa("101", QByteArray::number(1048000 + i), "05", "12345"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return plc.valor(WTClientGravador::identificador) == QLatin1String("0"); }, 10000));
        form->btnInicioClick();
        ASSERT_FALSE(form->emExecucao());
        ASSERT_TRUE(QTest::qWaitFor([&] { return fim.count() == 1; }, 10000));
        QCoreApplication::processEvents();
        const QStringList escritas = plc.chamadas().mid(chamadasAntes).filter(QStringLiteral("WriteOPCItem"));
        ASSERT_FALSE(escritas.isEmpty());
        EXPECT_EQ(escritas.constLast(), QStringLiteral("WriteOPCItem(ESTEIRA.PRONTO,0)")) << qPrintable(escritas.join(' '));
        EXPECT_EQ(plc.valor(WTClientGravador::pronto), QStringLiteral("0"));
    }
}

} // namespace
