#include "estacao_teste.h"
#include "station/form/producao_automatizada.h"
#include "station/thread_leitura.h"
#include "station/links/vinculo_servidor_esteira.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/test_database.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Box texts of pre-labels the plant does not know: each is refused, and the
// Torfresma line 102 prints an error label for it.
QByteArray caixaDesconhecida(int n)
{
    return "000000101" + QByteArray::number(9900000 + n).rightJustified(10, '0') + "R1005%12345g";
}

QStringList textosDoLog(testsupport::Connection &db, const QString &desde)
{
    const QString textos = db.scalar(QStringLiteral("select string_agg(string_plc, '|' order by id_producao_automatica) "
                                                    "from talvo_pcp.producao_automatica where id_producao_automatica > %1")
                                         .arg(desde));
    return textos.isEmpty() ? QStringList() : textos.split(QLatin1Char('|'));
}

quint16 portaDaExecucao(TThreadLeitura *thread)
{
    auto *servidor = thread ? qobject_cast<TVinculoServidorEsteira *>(thread->vinculo()) : nullptr;
    return servidor ? servidor->portaEscuta() : 0;
}

// The station form on the Torfresma line 102, whose label printer is a named
// pipe: a label print waits until the test opens the printer's end, so a run
// can be stopped while its label is still printing.
class ExecucoesDaEstacao : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }

    void SetUp() override
    {
        qputenv("ClientName", "ESTACAO-DEMO");
        impressora = pasta.filePath(QStringLiteral("impressora"));
        ASSERT_EQ(mkfifo(QFile::encodeName(impressora).constData(), 0600), 0);
        fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set port_automatizacao = 0, host_automatizacao = null "
                                    "where id_linha_producao = 102"));
        fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO'")
                         .arg(impressora));
        inicioLog = fixture.scalar(QStringLiteral("select coalesce(max(id_producao_automatica), 0) from talvo_pcp.producao_automatica"));
        form = std::make_unique<TF_ProducaoAutomatizada>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->DBLookupComboBox1->setCurrentIndex(form->DBLookupComboBox1->findData(qlonglong(102)));
    }

    void TearDown() override
    {
        liberarImpressora();
        if (form && form->emExecucao())
            form->btnInicioClick();
        form.reset();
        if (leituraImpressora >= 0)
            ::close(leituraImpressora);
        fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = null where estacao = 'ESTACAO-DEMO'"));
        qunsetenv("ClientName");
    }

    // Opens the printer's end: the waiting label print goes on, and every
    // later one passes straight through.
    void liberarImpressora()
    {
        if (leituraImpressora < 0)
            leituraImpressora = ::open(QFile::encodeName(impressora).constData(), O_RDONLY | O_NONBLOCK);
    }

    QByteArray lerImpressora()
    {
        QByteArray dados;
        char bloco[4096];
        for (ssize_t n; (n = ::read(leituraImpressora, bloco, sizeof bloco)) > 0;)
            dados.append(bloco, n);
        return dados;
    }

    std::unique_ptr<QTcpSocket> conectar(TThreadLeitura *thread)
    {
        auto esteira = std::make_unique<QTcpSocket>();
        esteira->connectToHost(QHostAddress::LocalHost, portaDaExecucao(thread));
        EXPECT_TRUE(esteira->waitForConnected(5000)) << qPrintable(esteira->errorString());
        return esteira;
    }

    static void enviar(QTcpSocket &esteira, const QByteArray &texto)
    {
        esteira.write(texto);
        esteira.flush();
    }

    QStringList aguardarLog(int n)
    {
        QStringList textos;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (textos = textosDoLog(fixture, inicioLog)).size() >= n; }, 10000))
            << "log rows: " << n;
        return textos;
    }

    // Starts a run, hands it one box and stops it while that box's error
    // label is still waiting for the printer.
    QPointer<TThreadLeitura> execucaoParadaImprimindo(const QByteArray &texto, int linhasAntes)
    {
        form->btnInicioClick();
        EXPECT_TRUE(form->emExecucao());
        QPointer<TThreadLeitura> execucao = form->estado.thread();
        const std::unique_ptr<QTcpSocket> esteira = conectar(execucao);
        enviar(*esteira, texto);
        aguardarLog(linhasAntes + 1);
        form->btnInicioClick();
        EXPECT_FALSE(form->emExecucao());
        return execucao;
    }

    QTemporaryDir pasta;
    QString impressora;
    int leituraImpressora = -1;
    BoundDataModule dataModule;
    testsupport::Connection fixture;
    DialogRecorder dialogs;
    std::unique_ptr<TF_ProducaoAutomatizada> form;
    QString inicioLog;
};

TEST_F(ExecucoesDaEstacao, ParadaSoltaAEsteiraEONovoInicioNaoGravaTextoAntigo)
{
    form->btnInicioClick();
    QPointer<TThreadLeitura> a = form->estado.thread();
    const std::unique_ptr<QTcpSocket> esteiraA = conectar(a);
    enviar(*esteiraA, caixaDesconhecida(1));
    aguardarLog(1);
    // Run A now waits for the printer with box 1; box 2 arrives meanwhile
    // and is never taken by A.
    enviar(*esteiraA, caixaDesconhecida(2));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return form->estado.vRetornossServerAutomatizacao.pending() == QStringList{QString::fromLatin1(caixaDesconhecida(2))};
    }, 5000));
    form->btnInicioClick();
    ASSERT_FALSE(form->emExecucao());
    enviar(*esteiraA, caixaDesconhecida(3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return esteiraA->state() == QAbstractSocket::UnconnectedState; }, 5000))
        << "stopping keeps the conveyor connected";
    ASSERT_TRUE(a && a->isRunning());

    // Run B starts while A still prints.
    form->btnInicioClick();
    ASSERT_TRUE(form->emExecucao());
    TThreadLeitura *b = form->estado.thread();
    ASSERT_NE(b, a.data());
    const std::unique_ptr<QTcpSocket> esteiraB = conectar(b);
    enviar(*esteiraB, caixaDesconhecida(4));
    EXPECT_EQ(aguardarLog(2), (QStringList{QString::fromLatin1(caixaDesconhecida(1)), QString::fromLatin1(caixaDesconhecida(4))}));

    // A ends once its label is out; it closes its own links, not B's.
    liberarImpressora();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a; }, 10000)) << "run A did not end";
    ASSERT_TRUE(form->emExecucao());
    EXPECT_EQ(form->estado.thread(), b);
    EXPECT_NE(form->edtprogresso->text(), QStringLiteral("Parado"));
    const std::unique_ptr<QTcpSocket> outraEsteira = conectar(b);
    enviar(*outraEsteira, caixaDesconhecida(5));
    EXPECT_EQ(aguardarLog(3).value(2), QString::fromLatin1(caixaDesconhecida(5)));
    EXPECT_EQ(esteiraB->state(), QAbstractSocket::ConnectedState);
}

TEST_F(ExecucoesDaEstacao, CaixasQueChegamDuranteUmaImpressaoEsperamSuaVez)
{
    form->btnInicioClick();
    ASSERT_TRUE(form->emExecucao());
    const std::unique_ptr<QTcpSocket> esteira = conectar(form->estado.thread());
    enviar(*esteira, caixaDesconhecida(31));
    aguardarLog(1);
    // Box 31's error label waits for the printer while the conveyor goes on;
    // the repeated 33 is the same box sent twice: taken once, answered twice.
    TextQueue &entrada = form->estado.vRetornossServerAutomatizacao;
    QStringList esperados;
    for (int n : {32, 33, 33}) {
        enviar(*esteira, caixaDesconhecida(n));
        esperados.append(QString::fromLatin1(caixaDesconhecida(n)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return entrada.pending() == esperados; }, 5000)) << n;
    }
    liberarImpressora();
    const QStringList textos = {QString::fromLatin1(caixaDesconhecida(31)), QString::fromLatin1(caixaDesconhecida(32)),
                                QString::fromLatin1(caixaDesconhecida(33))};
    EXPECT_EQ(aguardarLog(3), textos);
    QByteArray respostas;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (respostas += esteira->readAll()).count("400: ERROR_0004") >= 4; }, 10000))
        << respostas.constData();
    QTest::qWait(300);
    respostas += esteira->readAll();
    EXPECT_EQ(respostas.count("400: "), 4) << respostas.constData();
    EXPECT_EQ(textosDoLog(fixture, inicioLog), textos);
}

TEST_F(ExecucoesDaEstacao, EscNaoFechaEmExecucaoEFecharEsperaTodaExecucao)
{
    QPointer<TThreadLeitura> a = execucaoParadaImprimindo(caixaDesconhecida(11), 0);
    ASSERT_TRUE(a && a->isRunning());
    form->btnInicioClick();
    ASSERT_TRUE(form->emExecucao());

    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->emExecucao());

    form->btnInicioClick();
    ASSERT_FALSE(form->emExecucao());
    // The printer opens only once the form waits for its runs.
    QTimer::singleShot(0, form.get(), [this] { liberarImpressora(); });
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    // Closing returned after A had ended, so A's label is out already.
    EXPECT_TRUE(lerImpressora().contains("^XA"));
    form.reset();
}

TEST_F(ExecucoesDaEstacao, SoAPontaConfiguradaEntregaTextos)
{
    form->close();
    form.reset();
    liberarImpressora();
    const struct {
        const char *host;
        const char *ponta;
        bool aceita;
    } casos[] = {
        {"127.0.0.1", "127.0.0.2", false},
        {"127.0.0.1", "127.0.0.1", true},
        {"localhost", "127.0.0.2", false},
        {"", "127.0.0.2", true},
    };
    int n = 20, linhas = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.host) + " <- " + c.ponta);
        fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set host_automatizacao = nullif('%1', '') "
                                    "where id_linha_producao = 102").arg(QLatin1String(c.host)));
        TEstadoEstacao estado;
        ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estado, 102));
        QSignalSpy monitor(&estado, &TEstadoEstacao::monitorLine);
        TThreadLeitura thread(estado);
        thread.parametros.utiliza_rendimento = 0;
        thread.start();

        QTcpSocket esteira;
        ASSERT_TRUE(esteira.bind(QHostAddress(QString::fromLatin1(c.ponta)), 0));
        esteira.connectToHost(QHostAddress::LocalHost, portaDaExecucao(&thread));
        ASSERT_TRUE(esteira.waitForConnected(5000));
        if (c.aceita) {
            enviar(esteira, caixaDesconhecida(++n));
            ++linhas;
            EXPECT_EQ(aguardarLog(linhas).value(linhas - 1), QString::fromLatin1(caixaDesconhecida(n)));
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return esteira.state() == QAbstractSocket::UnconnectedState; }, 5000));
            EXPECT_TRUE(QTest::qWaitFor([&] {
                for (const QList<QVariant> &linha : std::as_const(monitor))
                    if (linha.at(0).toString().contains(QStringLiteral("Conexão recusada de %1").arg(QLatin1String(c.ponta))))
                        return true;
                return false;
            }, 5000));
        }
        thread.pedirParada();
        ASSERT_TRUE(QTest::qWaitFor([&] { return thread.isFinished(); }, 10000));
    }
    // Only the accepted peers' texts were recorded.
    EXPECT_EQ(textosDoLog(fixture, inicioLog).size(), linhas);
    fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set host_automatizacao = null where id_linha_producao = 102"));
}

TEST_F(ExecucoesDaEstacao, CadaExecucaoSorteiaSuasAmostras)
{
    TEstadoEstacao &estado = form->estado;
    TThreadLeitura a(estado), b(estado);
    const std::uint32_t semSemente = std::mt19937{}();
    const std::uint32_t primeiraA = a.geradorAleatorio()(), primeiraB = b.geradorAleatorio()();
    EXPECT_NE(primeiraA, semSemente);
    EXPECT_NE(primeiraA, primeiraB);
    // A test seeds the run again and gets its draw back.
    a.geradorAleatorio().seed(7);
    b.geradorAleatorio().seed(7);
    EXPECT_EQ(a.geradorAleatorio()(), b.geradorAleatorio()());
}

} // namespace
