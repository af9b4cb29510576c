#include "../estacao_teste.h"
#include "station/form/estado_estacao.h"
#include "station/box/mensagens_erro.h"
#include "station/thread_leitura.h"
#include "station/links/vinculo_aplipack.h"
#include "station/links/vinculo_servidor_esteira.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/log_producao.h"
#include "support/test_database.h"

#include <QEventLoop>
#include <QFile>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

using testsupport::LinhaProducao;

// A station on one demo line, its reading thread running, and the test in
// the conveyor's place on a loopback socket.
class CicloEsteira : public ::testing::Test {
protected:
    // googletest calls this once before the suite's first test, not before each one.
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }

    void SetUp() override
    {
        // The same name is the estacao key of the parametro_balanca row whose printer port some
        // tests change.
        qputenv("ClientName", "ESTACAO-DEMO");
        // Port 0 lets the system pick a free port, so runs cannot collide on a fixed one;
        // conectarEsteira asks the link which port it got.
        fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set port_automatizacao = 0 where id_linha_producao in (102, 103)"));
    }

    void TearDown() override
    {
        // The run goes first, while estado and the data module are still alive; they are destroyed
        // only after TearDown.
        parar();
        // Null in the Aplipack tests, which never call conectarEsteira.
        if (conveyor)
            conveyor->abort();
        qunsetenv("ClientName");
    }

    // Opens the station on the given line and starts its run. The variables and parameters are set
    // before start(), so the run never sees them half prepared. The thread object belongs to the
    // fixture until parar deletes it.
    void iniciar(int linha)
    {
        ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estado, linha));
        thread = new TThreadLeitura(estado);
        thread->LimparVariaveis();
        thread->parametros.utiliza_rendimento = 0;
        thread->start();
    }

    // The conveyor connects to the station's server, as Torfresma and WR do.
    void conectarEsteira()
    {
        auto *servidor = qobject_cast<TVinculoServidorEsteira *>(thread->vinculo());
        ASSERT_TRUE(servidor);
        // Assigning here destroys any earlier socket, so a test that wants two open connections
        // must move the first one out beforehand.
        conveyor = std::make_unique<QTcpSocket>();
        conveyor->connectToHost(QHostAddress::LocalHost, servidor->portaEscuta());
        ASSERT_TRUE(conveyor->waitForConnected(5000));
        // waitForConnected proves only that the system completed the handshake. The station still
        // has to accept the connection, and this wait keeps the event loop turning meanwhile.
        QTest::qWait(50);
    }

    // The Aplipack line 101 with the test's server in the conveyor's place;
    // the station connects to it while it starts.
    void iniciarAplipack(QTcpServer &servidor, QTcpSocket *&cliente)
    {
        ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
        fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set host_automatizacao = '127.0.0.1', port_automatizacao = %1 "
                                    "where id_linha_producao = 101").arg(servidor.serverPort()));
        iniciar(101);
        ASSERT_TRUE(QTest::qWaitFor([&] { return servidor.hasPendingConnections(); }, 5000));
        // The socket is a child of servidor, so the test must not delete it, and it dies with the
        // server at the end of the test body, before TearDown.
        cliente = servidor.nextPendingConnection();
    }

    // Sends the bytes as they are, with no terminator added: the station has to find the end of
    // each text itself. flush hands them to the system now instead of at the next event loop turn.
    void enviar(const QByteArray &texto)
    {
        conveyor->write(texto);
        conveyor->flush();
    }

    // Waits up to 10 s for the first byte, then 30 ms more for the rest, and returns everything
    // read. Two replies inside that window come back joined, so tests read one reply before
    // provoking the next. After a timeout the check fails but the test goes on with an empty
    // string.
    QString aguardarResposta()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return conveyor->bytesAvailable() > 0; }, 10000)) << "no reply";
        QTest::qWait(30);
        return QString::fromLatin1(conveyor->readAll());
    }

    // Asks the run to stop and waits with the event loop turning, which a blocking wait would not
    // do. It may be called again: the pointer is null after the first stop, so TearDown does
    // nothing for a test that stopped the run itself.
    void parar()
    {
        if (!thread)
            return;
        thread->pedirParada();
        EXPECT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, 10000));
        // Delivers what the run queued for this thread while the object still exists.
        QCoreApplication::processEvents();
        delete thread;
        thread = nullptr;
    }

    // Members are destroyed in reverse order, so the data module, declared first, outlives estado
    // and the sockets.
    BoundDataModule dataModule;
    testsupport::Connection fixture;
    DialogRecorder dialogs;
    TEstadoEstacao estado;
    // Owned through a raw pointer and deleted only in parar, so its end is tied to the stop and
    // not to member destruction.
    TThreadLeitura *thread = nullptr;
    std::unique_ptr<QTcpSocket> conveyor;
    testsupport::LogProducao registro;
};

// Each refusal must show up twice with the same message, in the row and after "400: " in the
// reply. The first two cases have no pre-label in their row; the last two were refused with the
// pre-label known, so the row names it.
TEST_F(CicloEsteira, RecusasDaTorfresmaSaoRegistradasERespondidas)
{
    iniciar(102);
    conectarEsteira();
    const struct {
        QByteArray texto;
        QString erro;
        QString preEtiqueta;
    } casos[] = {
        {testsupport::textoCaixa("0", "1020003", "05", "12345"), mensagens_erro::ERROR_0001, QStringLiteral("<null>")},
        {testsupport::textoCaixa("101", "9999999", "05", "12345"), mensagens_erro::ERROR_0004, QStringLiteral("<null>")},
        {testsupport::textoCaixa("101", "1020003", "05", "00000"), mensagens_erro::ERROR_0002, QStringLiteral("1020003")},
        {testsupport::textoCaixa("101", "1020009", "05", "12345"), mensagens_erro::ERROR_0018, QStringLiteral("1020009")},
    };
    int n = 0;
    for (const auto &c : casos) {
        enviar(c.texto);
        const QList<LinhaProducao> linhas = registro.aguardar(++n);
        // Stops before last() is called on a list that may be empty after a timeout.
        ASSERT_EQ(linhas.size(), n) << c.texto.constData();
        EXPECT_EQ(linhas.last().mensagem, c.erro);
        EXPECT_EQ(linhas.last().stringPlc, QString::fromLatin1(c.texto));
        EXPECT_EQ(linhas.last().preEtiqueta, c.preEtiqueta);
        // A refused box creates no lot entry.
        EXPECT_EQ(linhas.last().loteEntrada, QStringLiteral("<null>"));
        EXPECT_EQ(aguardarResposta(), QStringLiteral("400: ") + c.erro);
    }
    // The first refusal came before any pre-label was found: the form's line.
    EXPECT_EQ(registro.linhas().first().linha, QStringLiteral("102"));
}

// Separates two kinds of repetition. A repeated box text gets its earlier reply and adds no row,
// while a repeated failure report such as ERRO2 is a new event and adds a row each time.
TEST_F(CicloEsteira, TextoRepetidoRecebeSuaRespostaEFalhaRepetidaEhRegistradaDuasVezes)
{
    iniciar(102);
    conectarEsteira();
    const QByteArray texto = testsupport::textoCaixa("101", "9999998", "05", "12345");
    enviar(texto);
    registro.aguardar(1);
    // Read before the resend, so the next read holds the second reply alone.
    const QString resposta = aguardarResposta();
    // The same box again is answered as it was, and not taken again.
    enviar(texto);
    EXPECT_EQ(aguardarResposta(), resposta);
    EXPECT_EQ(registro.linhas().size(), 1);

    enviar("ERRO2");
    registro.aguardar(2);
    EXPECT_EQ(aguardarResposta(), QStringLiteral("400: ") + mensagens_erro::ERROR_0025);
    enviar("ERRO2");
    const QList<LinhaProducao> linhas = registro.aguardar(3);
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[1].mensagem, mensagens_erro::ERROR_0025);
    EXPECT_EQ(linhas[1].stringPlc, QStringLiteral("ERRO2"));
    EXPECT_EQ(linhas[2].mensagem, mensagens_erro::ERROR_0025);
    // The second report in a row keeps its message, but its text is recorded as null.
    EXPECT_EQ(linhas[2].stringPlc, QStringLiteral("<null>"));
}

// The conveyor's controller connects again while its first connection is
// still open. The box is answered on the connection it came on; when the
// line names the conveyor's host, the new connection also closes the old.
TEST_F(CicloEsteira, RespostaVaiParaAConexaoDaCaixaEAReconexaoFechaAAnterior)
{
    const struct {
        const char *caso;
        const char *host;
        bool anteriorFechada;
    } casos[] = {
        {"host da linha", "'127.0.0.1'", true},
        {"qualquer ponta", "null", false},
    };
    // Serves both as the row count and as the suffix of the pre-label, across both runs of the
    // station.
    int n = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Must precede iniciar, which opens the station on this line.
        fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set host_automatizacao = %1 where id_linha_producao = 102").arg(QLatin1String(c.host)));
        QStringList monitor;
        const QMetaObject::Connection escuta =
            QObject::connect(&estado, &TEstadoEstacao::monitorLine, [&](const QString &linha) { monitor << linha; });
        iniciar(102);
        ASSERT_NO_FATAL_FAILURE(conectarEsteira());
        // Takes the first socket out of the fixture; otherwise the second conectarEsteira would
        // destroy it and the test would close the connection itself.
        std::unique_ptr<QTcpSocket> primeira = std::move(conveyor);
        ASSERT_NO_FATAL_FAILURE(conectarEsteira());
        const QString fechada = QStringLiteral("Nova conexão da esteira 127.0.0.1: a conexão anterior foi fechada");
        if (c.anteriorFechada) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return primeira->state() == QAbstractSocket::UnconnectedState; }, 5000));
            EXPECT_TRUE(QTest::qWaitFor([&] { return monitor.filter(fechada).size() == 1; }, 5000)) << qPrintable(monitor.join('\n'));
        }
        // The passes send 9999990 and 9999991. A text equal to the previous one could be answered
        // from memory without a row, and the final count would then fall short.
        enviar(testsupport::textoCaixa("101", QByteArray::number(9999990 + n), "05", "12345"));
        EXPECT_EQ(aguardarResposta(), QStringLiteral("400: ") + mensagens_erro::ERROR_0004);
        ++n;
        EXPECT_EQ(primeira->bytesAvailable(), 0);
        // With no host set, nothing ties the two connections to one controller, so the older one
        // stays open and no closing is announced.
        if (!c.anteriorFechada) {
            EXPECT_EQ(primeira->state(), QAbstractSocket::ConnectedState);
            EXPECT_TRUE(monitor.filter(fechada).isEmpty());
        }
        primeira->abort();
        parar();
        // Both estado and this connection would outlive the pass, but monitor does not. The
        // disconnection follows parar because the run can still log while it stops.
        QObject::disconnect(escuta);
    }
    EXPECT_EQ(registro.linhas().size(), n);
}

// A text that is no box is refused as the general error, and the line goes
// on with the next box.
TEST_F(CicloEsteira, TextoQueNaoEhCaixaEhRecusadoEAExecucaoContinua)
{
    iniciar(102);
    conectarEsteira();
    const QByteArray texto = "ABCDEFGHI1020003R1005%12345g";
    enviar(texto);
    const QList<LinhaProducao> linhas = registro.aguardar(1);
    ASSERT_EQ(linhas.size(), 1);
    // The nine characters in the product's place are quoted as the value that failed to convert.
    // Only the start is compared.
    EXPECT_TRUE(linhas[0].mensagem.startsWith(mensagens_erro::ERROR_9999 + QStringLiteral("-'ABCDEFGHI'"))) << qPrintable(linhas[0].mensagem);
    EXPECT_EQ(linhas[0].stringPlc, QString::fromLatin1(texto));
    // The general error is answered with 500, while refusals with a code of their own get 400.
    EXPECT_TRUE(aguardarResposta().startsWith(QStringLiteral("500: ERROR_9999: Erro geral-")));
    // A bad text is the box's failure and must not mark the run as failed.
    EXPECT_FALSE(estado.vErroThread);

    enviar(testsupport::textoCaixa("101", "9999997", "05", "12345"));
    ASSERT_EQ(registro.aguardar(2).size(), 2);
    EXPECT_EQ(aguardarResposta(), QStringLiteral("400: ") + mensagens_erro::ERROR_0004);
    EXPECT_TRUE(thread->isRunning());
}

// On this line a reading failure is still recorded, but nothing is written back to the conveyor.
TEST_F(CicloEsteira, WRAutomacaoNaoRecebeResposta)
{
    iniciar(103);
    conectarEsteira();
    enviar("NO READ");
    const QList<LinhaProducao> linhas = registro.aguardar(1);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::ERROR_0028);
    // Silence can only be shown by waiting: the row is already written, and a reply gets another
    // 200 ms to appear.
    QTest::qWait(200);
    EXPECT_EQ(conveyor->bytesAvailable(), 0);
}

TEST_F(CicloEsteira, AplipackNormalizaOTextoDoServidor)
{
    // The message carries the alphanumeric id AB12345; this row links it to the number 4567
    // expected in the box text.
    fixture.exec(QStringLiteral("insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto) "
                                "values (4567, 'AB12345', 101, 1001) on conflict do nothing"));
    QTcpServer servidor;
    QTcpSocket *cliente = nullptr;
    // Ends the test if the helper failed, since cliente would still be null.
    ASSERT_NO_FATAL_FAILURE(iniciarAplipack(servidor, cliente));
    // id AB12345, product 000123, 005 in positions 17-19, weight 01.25
    cliente->write("xxAB12345y000123005x01.25");
    cliente->flush();
    const QList<LinhaProducao> linhas = registro.aguardar(1);
    ASSERT_EQ(linhas.size(), 1);
    // The product is padded to nine digits (000000123) and the pre-label number to ten
    // (0000004567); then come R1, the pieces 005, and 01.25 kg as 1250 g.
    EXPECT_EQ(linhas[0].stringPlc, QStringLiteral("0000001230000004567R1005%1250g"));
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::ERROR_0006);

    // Twelve characters, short of a full 25-character message, yet the reading failure is
    // recognised with its surrounding blanks.
    cliente->write("  NO LEIDO  ");
    cliente->flush();
    const QList<LinhaProducao> depois = registro.aguardar(2);
    ASSERT_EQ(depois.size(), 2);
    EXPECT_EQ(depois[1].mensagem, mensagens_erro::ERROR_0023);
    EXPECT_EQ(depois[1].stringPlc, QStringLiteral("<null>"));
}

// Aplipack's weight field is kg with two decimals ("02.01"); the box text
// says the same weight in grams, and the lot entry records it net of the
// 0.5 kg box. The grams are the field's decimal with
// its point moved, never the last bits of a binary product (2.01 kg times
// 1000 is 2009.9999999999998 in binary).
TEST_F(CicloEsteira, AplipackRegistraOPesoQueSeuCampoDiz)
{
    // The grams from the field's digits alone.
    const auto gramas = [](const QString &quilos) {
        // For "02.01" the parts are 02 and 01; the second is filled to 010, giving 2000 + 10 =
        // 2010. In " 1.25" the conversion ignores the leading blank, giving 1250.
        const QStringList partes = quilos.split(QLatin1Char('.'));
        return partes[0].toLongLong() * 1000 + partes[1].leftJustified(3, QLatin1Char('0')).toLongLong();
    };
    const qlonglong taraGramas = 500;

    QTemporaryDir pasta;
    // Read before the update below, so the guard can put the old value back.
    const QString impressoraAntes = fixture.scalar(
        QStringLiteral("select porta_impressora_1 from talvo_pcp.parametro_balanca where estacao = 'ESTACAO-DEMO'"));
    fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO'")
                     .arg(pasta.filePath(QStringLiteral("impressora.zpl"))));
    // Weights from 0.1 kg to 100 kg net, so most of the table is recorded.
    fixture.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set limite_minimo_peso = 0.1, limite_maximo_peso = 100 "
                                "where id_item_tabela_pcp = 90011"));
    // A guard, because a failed ASSERT returns from the middle of the test and the changed limits
    // would otherwise remain in the database.
    const auto restaurar = qScopeGuard([&] {
        fixture.exec(QStringLiteral("update talvo_pcp.item_tabela_pcp set limite_minimo_peso = 0, limite_maximo_peso = 0 "
                                    "where id_item_tabela_pcp = 90011"));
        // scalar gives a database null as the text "<null>", which must go back as the keyword
        // null and not as a quoted string.
        fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = %1 where estacao = 'ESTACAO-DEMO'")
                         .arg(impressoraAntes == QLatin1String("<null>") ? QStringLiteral("null") : QLatin1Char('\'') + impressoraAntes + QLatin1Char('\'')));
    });
    const struct {
        QString quilos;
        QString mensagem;
    } casos[] = {
        {QStringLiteral("02.01"), mensagens_erro::GeradoLoteEntrada},
        {QStringLiteral("04.03"), mensagens_erro::GeradoLoteEntrada},
        {QStringLiteral("08.05"), mensagens_erro::GeradoLoteEntrada},
        {QStringLiteral("16.13"), mensagens_erro::GeradoLoteEntrada},
        {QStringLiteral("32.02"), mensagens_erro::GeradoLoteEntrada},
        {QStringLiteral(" 1.25"), mensagens_erro::GeradoLoteEntrada},
        {QStringLiteral("99.99"), mensagens_erro::GeradoLoteEntrada},
        // Less than the box weighs: refused, and its text still says 10 g.
        {QStringLiteral("00.01"), mensagens_erro::ERROR_0008},
    };
    // One pre-label per case, because a used one is refused. Case 3 gets number 1019003 and id
    // PES0003; counting from 1 matches the loop below, which increments n before using it.
    for (int n = 1; n <= int(std::size(casos)); ++n)
        fixture.exec(QStringLiteral("insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, "
                                    "codigo_empresa, amostra, data_criacao) values (%1, 'PES%2', 101, 1001, 1, 'N', current_date) "
                                    "on conflict do nothing")
                         .arg(1019000 + n)
                         .arg(n, 4, 10, QLatin1Char('0')));
    QTcpServer servidor;
    QTcpSocket *cliente = nullptr;
    ASSERT_NO_FATAL_FAILURE(iniciarAplipack(servidor, cliente));
    int n = 0;
    for (const auto &c : casos) {
        ++n;
        SCOPED_TRACE(qPrintable(c.quilos));
        // The fixed part is 20 characters, so a weight of any other length would break the
        // 25-character message and shift those after it.
        ASSERT_EQ(c.quilos.size(), 5);
        // id PESnnnn, product 000101, pieces 005, weight in kg
        cliente->write(QStringLiteral("xxPES%1y000101005x%2").arg(n, 4, 10, QLatin1Char('0')).arg(c.quilos).toLatin1());
        cliente->flush();
        const QList<LinhaProducao> linhas = registro.aguardar(n);
        ASSERT_EQ(linhas.size(), n);
        const LinhaProducao &linha = linhas.last();
        EXPECT_EQ(linha.mensagem, c.mensagem);
        // For the first case this is 0000001010001019001R1005%2010g. The grams are not padded:
        // 00.01 kg ends in %10g.
        EXPECT_EQ(linha.stringPlc, QStringLiteral("000000101") + QString::number(1019000 + n).rightJustified(10, QLatin1Char('0')) +
                                       QStringLiteral("R1005%") + QString::number(gramas(c.quilos)) + QLatin1Char('g'));
        // A refused box has no lot entry to look up.
        if (c.mensagem != mensagens_erro::GeradoLoteEntrada)
            continue;
        ASSERT_NE(linha.loteEntrada, QStringLiteral("<null>"));
        // For 02.01 this is 2010 - 500 = 1510, compared below as 1.51 kg.
        const qlonglong liquidoGramas = gramas(c.quilos) - taraGramas;
        // The open %1 takes whichever expression is being checked, so each query differs only in
        // that part.
        const QString lote = QStringLiteral("select %1 from talvo_pcp.lote_entrada where id_lote_entrada = ") + linha.loteEntrada;
        EXPECT_EQ(fixture.scalar(lote.arg(QStringLiteral("tara_total = 0.5"))), QStringLiteral("t"));
        // The comparison runs in the database, where 1000.0 is a decimal literal, so the test adds
        // no binary rounding of its own. PostgreSQL prints true as t.
        EXPECT_EQ(fixture.scalar(lote.arg(QStringLiteral("peso = %1 / 1000.0").arg(liquidoGramas))), QStringLiteral("t"))
            << qPrintable(fixture.scalar(lote.arg(QStringLiteral("peso"))));
        EXPECT_EQ(fixture.scalar(lote.arg(QStringLiteral("quantidade = 5"))), QStringLiteral("t"));
    }
}

// Cuts three messages at awkward places: the first ends 11 characters into the second piece, and
// the third begins with that piece's last two. Later messages arrive joined in one write, and
// every one must still give its own row.
TEST_F(CicloEsteira, AplipackMontaAsMensagensDosPedacosERecusaAQueNaoEhCaixa)
{
    QTcpServer servidor;
    QTcpSocket *cliente = nullptr;
    ASSERT_NO_FATAL_FAILURE(iniciarAplipack(servidor, cliente));
    // Turns off the delay that could merge small writes; with the pause after each piece, the
    // station gets to read them apart.
    cliente->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Pre-labels that do not exist: each message is one ERROR_0004 row.
    for (const QByteArray &pedaco : {QByteArray("xxZY00001y0001"), QByteArray("23005x01.25xxZY00002y000123005x01.25xx"),
                                     QByteArray("ZY00003y000123005x01.25")}) {
        cliente->write(pedaco);
        cliente->flush();
        QTest::qWait(10);
    }
    // Letters where the product is, a signed product, letters where the
    // pieces are: no box each, and the run goes on.
    cliente->write("xxZY00004yABC123005x01.25xxZY00005y-00001005x01.25xxZY00006y0001230AAx01.25NO LEIDO");
    cliente->flush();
    // Three boxes from the pieces, three malformed messages and one NO LEIDO.
    const QList<LinhaProducao> linhas = registro.aguardar(7);
    ASSERT_EQ(linhas.size(), 7);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(linhas[i].mensagem, mensagens_erro::ERROR_0004) << i;
    // With an unknown pre-label the row keeps the raw 25 characters and not the normalised box
    // text.
    EXPECT_EQ(linhas[1].stringPlc, QStringLiteral("xxZY00002y000123005x01.25"));
    EXPECT_EQ(linhas[3].mensagem, mensagens_erro::ERROR_9999 + QStringLiteral("-'ABC123' não é um número inteiro válido"));
    EXPECT_EQ(linhas[3].stringPlc, QStringLiteral("xxZY00004yABC123005x01.25"));
    EXPECT_EQ(linhas[4].mensagem, mensagens_erro::ERROR_9999 + QStringLiteral("-'-00001' não é um número inteiro válido"));
    EXPECT_EQ(linhas[4].stringPlc, QStringLiteral("xxZY00005y-00001005x01.25"));
    // The pieces field holds 0AA, but only its last two characters are converted and quoted.
    EXPECT_EQ(linhas[5].mensagem, mensagens_erro::ERROR_9999 + QStringLiteral("-'AA' não é um número inteiro válido"));
    EXPECT_EQ(linhas[5].stringPlc, QStringLiteral("xxZY00006y0001230AAx01.25"));
    EXPECT_EQ(linhas[6].mensagem, mensagens_erro::ERROR_0023);
    EXPECT_TRUE(thread->isRunning());
    EXPECT_FALSE(estado.vErroThread);
}

// Aplipack's message is 25 characters whatever it holds: an unread
// pre-label is one row, and a stray byte costs no message. The pre-labels
// do not exist, so each box is one ERROR_0004 row.
TEST_F(CicloEsteira, AplipackEnquadraCadaMensagemPorSeus25Caracteres)
{
    QStringList monitor;
    // Gone with the list: the run still logs while the fixture stops it.
    const QObject escuta;
    // With escuta as context, the connection ends when it is destroyed, and a signal from another
    // thread is queued to this one, so the list is touched by a single thread.
    QObject::connect(&estado, &TEstadoEstacao::monitorLine, &escuta, [&](const QString &linha) { monitor << linha; });
    QTcpServer servidor;
    QTcpSocket *cliente = nullptr;
    ASSERT_NO_FATAL_FAILURE(iniciarAplipack(servidor, cliente));
    const QByteArray caixa1 = "xxZY00011y000123005x01.25";
    const QByteArray caixa2 = "xxZY00012y000123005x01.25";
    const QByteArray caixa3 = "xxZY00013y000123005x01.25";
    // Also 25 characters: 2 + 8 for NO LEIDO + 9 zeros + x + 5 for the weight. Were the message to
    // end right after NO LEIDO, the 15 left over would run into the next box.
    const QByteArray naoLido = "xxNO LEIDO000000000x00.00";
    const struct {
        const char *caso;
        QByteArray bytes;
        // The rows' messages and box texts.
        QList<QPair<QString, QString>> linhas;
    } casos[] = {
        {"NO LEIDO in the middle of its message, then a box", naoLido + caixa1,
         {{mensagens_erro::ERROR_0023, QStringLiteral("<null>")}, {mensagens_erro::ERROR_0004, QString::fromLatin1(caixa1)}}},
        {"one stray byte before two boxes", "?" + caixa2 + caixa3,
         {{mensagens_erro::ERROR_0004, QString::fromLatin1(caixa2)}, {mensagens_erro::ERROR_0004, QString::fromLatin1(caixa3)}}},
    };
    int linhas = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        cliente->write(c.bytes);
        cliente->flush();
        linhas += int(c.linhas.size());
        const QList<LinhaProducao> log = registro.aguardar(linhas);
        ASSERT_EQ(log.size(), linhas);
        for (qsizetype i = 0; i < c.linhas.size(); ++i) {
            // Picks this case's rows from the end of the cumulative log: in the second case, 4 - 2
            // + i gives rows 2 and 3.
            const LinhaProducao &linha = log[linhas - c.linhas.size() + i];
            EXPECT_EQ(linha.mensagem, c.linhas[i].first);
            EXPECT_EQ(linha.stringPlc, c.linhas[i].second);
        }
    }
    const QString ignorado = QStringLiteral("Aplipack: 1 bytes fora de uma mensagem ignorados: ?");
    // The monitor line may arrive after the rows, so it is awaited first and its count checked
    // afterwards.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !monitor.filter(ignorado).isEmpty(); }, 5000));
    EXPECT_EQ(monitor.filter(ignorado).size(), 1) << qPrintable(monitor.join('\n'));
    EXPECT_TRUE(thread->isRunning());
    EXPECT_FALSE(estado.vErroThread);
}

// Pads on the left up to the width. A longer value is returned uncut, so 11 digits stay 11 at
// width 10, and an empty one becomes all zeros.
TEST(CompletarZeros, PreencheAteALargura)
{
    EXPECT_EQ(TVinculoAplipack::CompletarZeros(QStringLiteral("123"), 9), QStringLiteral("000000123"));
    EXPECT_EQ(TVinculoAplipack::CompletarZeros(QStringLiteral("12345678901"), 10), QStringLiteral("12345678901"));
    EXPECT_EQ(TVinculoAplipack::CompletarZeros(QString(), 2), QStringLiteral("00"));
}

// Follows an accepted box through its row, reply, lot entry and label, then reuses its pre-label.
// The printer port is a file path, so the printed ZPL can be read back.
TEST_F(CicloEsteira, CaixaGravadaImprimeEtiquetaERespondeOk)
{
    QTemporaryDir pasta;
    const QString impressora = pasta.filePath(QStringLiteral("impressora.zpl"));
    fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO'").arg(impressora));
    iniciar(102);
    conectarEsteira();
    const QByteArray texto = testsupport::textoCaixa("101", "1020001", "05", "12345");
    enviar(texto);
    const QList<LinhaProducao> linhas = registro.aguardar(1);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::GeradoLoteEntrada);
    EXPECT_EQ(linhas[0].preEtiqueta, QStringLiteral("1020001"));
    EXPECT_NE(linhas[0].loteEntrada, QStringLiteral("<null>"));
    EXPECT_EQ(aguardarResposta(), QStringLiteral("200: Transação OK"));
    EXPECT_EQ(fixture.scalar(QStringLiteral("select count(*) from talvo_pcp.lote_entrada where id_lote_entrada = %1").arg(linhas[0].loteEntrada)), "1");
    QFile etiqueta(impressora);
    // The label may be written after the reply is sent, so the file is awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return etiqueta.exists() && etiqueta.size() > 0; }, 5000));
    ASSERT_TRUE(etiqueta.open(QIODevice::ReadOnly));
    const QString zpl = QString::fromUtf8(etiqueta.readAll());
    EXPECT_TRUE(zpl.contains(QLatin1String("^XA"))) << qPrintable(zpl);
    // ^XA opens a label in ZPL, so counting it counts labels.
    EXPECT_EQ(zpl.count(QLatin1String("^XA")), 1);

    // The same pre-label again is refused as already used; the line prints
    // an error label for it.
    etiqueta.close();
    // The weight differs from the first box on purpose: an identical text would get the stored 200
    // reply instead of reaching the pre-label check.
    enviar(testsupport::textoCaixa("101", "1020001", "05", "12346"));
    const QList<LinhaProducao> depois = registro.aguardar(2);
    ASSERT_EQ(depois.size(), 2);
    EXPECT_EQ(depois[1].mensagem, mensagens_erro::ERROR_0005);
    EXPECT_EQ(aguardarResposta(), QStringLiteral("400: ") + mensagens_erro::ERROR_0005);
    // Reopens the file on each call to see what was added since, and counts 0 if it cannot be
    // opened.
    auto etiquetas = [&] {
        QFile arquivo(impressora);
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()).count(QLatin1String("^XA")) : 0;
    };
    // The error label is added after the first one, hence two in the same file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return etiquetas() == 2; }, 5000)) << etiquetas();
}

TEST_F(CicloEsteira, AplipackComLinhaInativaAntesDeQualquerCaixaRegistraALinhaDaPreEtiqueta)
{
    // A pre-label of line 999, which is no active automated line.
    fixture.exec(QStringLiteral("insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto) "
                                "values (4568, 'ZZ12345', 999, 1001) on conflict do nothing"));
    QTcpServer servidor;
    QTcpSocket *cliente = nullptr;
    ASSERT_NO_FATAL_FAILURE(iniciarAplipack(servidor, cliente));
    cliente->write("xxZZ12345y000123005x01.25");
    cliente->flush();
    const QList<LinhaProducao> linhas = registro.aguardar(1);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::ERROR_0014);
    EXPECT_EQ(linhas[0].linha, QStringLiteral("999"));
}

} // namespace
