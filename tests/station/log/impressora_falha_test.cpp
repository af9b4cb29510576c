// A dead label printer on the Torfresma line 102: the box is recorded, the
// conveyor gets its one reply at once and the log shows the box unlabelled.
// The printer is a loopback port that refuses connections, or one that
// takes the connection and never reads.
#include "../esteira_torfresma.h"
#include "station/form/reimpressao_etiquetas.h"
#include "station/links/mensagens_erro.h"
#include "support/test_database.h"

#include "../estacao_teste.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class ImpressoraFalha : public EsteiraTorfresma {
protected:
    // A loopback port that refuses connections: bound, never listening, so
    // no other socket of the test (the station's own conveyor server
    // included) can be given it while the test runs.
    class PortaRecusada {
    public:
        PortaRecusada()
        {
            m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in endereco{};
            endereco.sin_family = AF_INET;
            endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t tamanho = sizeof endereco;
            if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) != 0
                || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&endereco), &tamanho) != 0)
                throw std::runtime_error(std::strerror(errno));
            m_url = QStringLiteral("tcp://127.0.0.1:%1").arg(ntohs(endereco.sin_port));
        }
        ~PortaRecusada() { ::close(m_fd); }
        PortaRecusada(const PortaRecusada &) = delete;
        PortaRecusada &operator=(const PortaRecusada &) = delete;
        const QString &url() const { return m_url; }

    private:
        int m_fd = -1;
        QString m_url;
    };

    static QList<QWidget *> mensagensAbertas()
    {
        QList<QWidget *> abertas;
        for (QWidget *janela : QApplication::topLevelWidgets()) {
            if (janela->isVisible() && janela->windowTitle() == QLatin1String("Mensagem"))
                abertas.append(janela);
        }
        return abertas;
    }
};

TEST_F(ImpressoraFalha, ImpressoraMortaNaoSeguraARespostaDaEsteira)
{
    const PortaRecusada recusada;
    QTcpServer mudo;
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
    const struct {
        const char *nome;
        QString porta;
        const char *preEtiqueta;
        QString resposta;
        bool etiquetaFalhou;
    } casos[] = {
        {"recusa a conexão", recusada.url(), "1020005", QStringLiteral("400: ") + mensagens_erro::ERROR_9992, true},
        {"aceita e não lê", QStringLiteral("tcp://127.0.0.1:%1").arg(mudo.serverPort()), "1020007",
         QStringLiteral("200: Transação OK"), false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs.dialogs.clear();
        const int antes = log().size();
        iniciar(c.porta);
        enviar(caixa("101", c.preEtiqueta));
        EXPECT_EQ(aguardarResposta(), c.resposta);

        const QList<LinhaProducao> linhas = aguardarLog(antes + (c.etiquetaFalhou ? 2 : 1)).mid(antes);
        ASSERT_EQ(linhas.size(), c.etiquetaFalhou ? 2 : 1);
        EXPECT_EQ(linhas[0].mensagem, mensagens_erro::GeradoLoteEntrada);
        EXPECT_NE(linhas[0].loteEntrada, QStringLiteral("<null>"));
        if (c.etiquetaFalhou) {
            // The box stays recorded; its one ERROR_9992 row names its lot entry.
            EXPECT_EQ(linhas[1].mensagem, mensagens_erro::ERROR_9992);
            EXPECT_EQ(linhas[1].loteEntrada, linhas[0].loteEntrada);
            EXPECT_EQ(linhas[1].preEtiqueta, QString::fromLatin1(c.preEtiqueta));
            EXPECT_TRUE(std::any_of(dialogs.dialogs.begin(), dialogs.dialogs.end(), [&](const platform::OperatorDialog &d) {
                return d.kind == QLatin1String("message") && d.text.contains(c.porta);
            }));
        }
        parar();
        // One reply per box text, nothing after it.
        EXPECT_EQ(conveyor->bytesAvailable(), 0);
    }
}

TEST_F(ImpressoraFalha, ComTelaAMensagemFicaAbertaEnquantoALinhaSegue)
{
    testsupport::Connection fixture;
    fixture.exec(QStringLiteral("insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, codigo_empresa, amostra, data_criacao) "
                                "values (1020021, 'TOR0021', 102, 1001, 1, 'N', current_date) on conflict do nothing"));
    // Nobody answers the dialogs: they are shown as on a station's screen.
    platform::setDialogHandler(nullptr);
    const PortaRecusada recusada;
    const QString porta = recusada.url();
    iniciar(porta);
    enviar(caixa("101", "1020021"));
    EXPECT_EQ(aguardarResposta(), QStringLiteral("400: ") + mensagens_erro::ERROR_9992);
    ASSERT_TRUE(QTest::qWaitFor([] { return !mensagensAbertas().isEmpty(); }, 5000));
    const QList<QWidget *> abertas = mensagensAbertas();
    EXPECT_TRUE(std::any_of(abertas.begin(), abertas.end(), [&](QWidget *janela) {
        const QList<QLabel *> textos = janela->findChildren<QLabel *>();
        return std::any_of(textos.begin(), textos.end(), [&](QLabel *t) { return t->text().contains(porta); });
    }));
    // The message is acknowledge-only: its OK button takes it away.
    for (QWidget *janela : abertas) {
        QPushButton *ok = janela->findChild<QPushButton *>();
        ASSERT_NE(ok, nullptr);
        ok->click();
    }
    QCoreApplication::processEvents();
    for (QWidget *janela : abertas)
        EXPECT_FALSE(mensagensAbertas().contains(janela));
}

TEST_F(ImpressoraFalha, EtiquetasQueFalharamSaoImpressasDeNovoComoSegundaVia)
{
    testsupport::Connection fixture;
    fixture.exec(QStringLiteral("insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, codigo_empresa, amostra, data_criacao) "
                                "select n, 'TOR' || lpad((n - 1020000)::text, 4, '0'), 102, 1001, 1, 'N', current_date from generate_series(1020031, 1020034) n on conflict do nothing"));
    QStringList monitor;
    QObject::connect(&estado, &TEstadoEstacao::monitorLine, [&](const QString &l) { monitor.append(l); });
    {
        const PortaRecusada recusada;
        iniciar(recusada.url());
        for (const char *preEtiqueta : {"1020031", "1020032", "1020033", "1020034"}) {
            enviar(caixa("101", preEtiqueta));
            EXPECT_EQ(aguardarResposta(), QStringLiteral("400: ") + mensagens_erro::ERROR_9992);
        }
        aguardarLog(8);
        parar();
    }
    const auto lotesDoTeste = [&](const QList<EtiquetaComFalha> &etiquetas) {
        QStringList lotes;
        for (const EtiquetaComFalha &e : etiquetas) {
            if (e.idProducaoAutomatica > registro.inicio().toLongLong())
                lotes.append(QString::number(e.idLoteEntrada));
        }
        return lotes;
    };
    QStringList lotes = lotesDoTeste(EtiquetasComFalha(QDate::currentDate(), 102));
    ASSERT_EQ(lotes.size(), 4);
    // A lot entry cancelled meanwhile is not offered.
    fixture.exec(QStringLiteral("update talvo_pcp.lote_entrada set cancelado = 1 where id_lote_entrada = %1").arg(lotes.takeLast()));
    const QList<EtiquetaComFalha> oferecidas = [&] {
        QList<EtiquetaComFalha> doTeste;
        for (const EtiquetaComFalha &e : EtiquetasComFalha(QDate::currentDate(), 102)) {
            if (e.idProducaoAutomatica > registro.inicio().toLongLong())
                doTeste.append(e);
        }
        return doTeste;
    }();
    ASSERT_EQ(lotesDoTeste(oferecidas), lotes);

    // The printer is back.
    const QString impressora = pasta.filePath(QStringLiteral("impressora.zpl"));
    fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO'").arg(impressora));
    ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estado, 102));
    EXPECT_EQ(ReimprimirEtiquetas(estado, oferecidas), 3);

    QFile arquivo(impressora);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray impresso = arquivo.readAll();
    EXPECT_EQ(impresso.count("^XA"), 3);
    const QString lista = lotes.join(QLatin1Char(','));
    for (const QString &caixa : fixture.scalar(QStringLiteral("select string_agg(numero_caixa, ' ') from talvo_pcp.lote_entrada where id_lote_entrada in (%1)").arg(lista))
                                    .split(QLatin1Char(' ')))
        EXPECT_TRUE(impresso.contains(caixa.toLatin1())) << qPrintable(caixa);
    // The second-copy bookkeeping: the lot entries marked, one log row each.
    EXPECT_EQ(fixture.scalar(QStringLiteral("select count(*) from talvo_pcp.lote_entrada where segunda_via = 1 and id_lote_entrada in (%1)").arg(lista)),
              QStringLiteral("3"));
    EXPECT_EQ(fixture.scalar(QStringLiteral("select count(*) from talvo_pcp.segunda_via where estacao = 'ESTACAO-DEMO' and id_lote_entrada in (%1)").arg(lista)),
              QStringLiteral("3"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::count_if(monitor.begin(), monitor.end(), [](const QString &l) { return l.contains(QStringLiteral("impressa novamente (2ª via)")); }) == 3;
    }, 5000)) << qPrintable(monitor.join(QLatin1Char('\n')));
    // Printed labels are offered no more.
    EXPECT_TRUE(lotesDoTeste(EtiquetasComFalha(QDate::currentDate(), 102)).isEmpty());
}

// A printer that stays dead while boxes keep coming: the operator gets one
// message to acknowledge, not one per box; the monitor still has every box
// and the conveyor every reply. The message has the keyboard (Enter takes it
// away) and no window buttons; the next failure after it opens a new one.
TEST_F(ImpressoraFalha, UmaMensagemPorQuedaDaImpressora)
{
    testsupport::Connection fixture;
    for (int i = 41; i <= 46; ++i)
        fixture.exec(QStringLiteral("insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, codigo_empresa, amostra, data_criacao) "
                                    "values (10200%1, 'TOR00%1', 102, 1001, 1, 'N', current_date) on conflict do nothing").arg(i));
    QStringList todas, monitor;
    // Gone with the lists: the run still logs while the fixture stops it.
    const QObject escuta;
    QObject::connect(&estado, &TEstadoEstacao::monitorLine, &escuta, [&](const QString &linha) {
        todas.append(linha);
        if (linha.contains(mensagens_erro::ERROR_9992))
            monitor.append(linha);
    });
    platform::setDialogHandler(nullptr);
    const PortaRecusada recusada;
    iniciar(recusada.url());
    for (int i = 41; i <= 45; ++i) {
        enviar(caixa("101", QByteArray("10200" + QByteArray::number(i)).constData()));
        EXPECT_EQ(aguardarResposta(), QStringLiteral("400: ") + mensagens_erro::ERROR_9992) << i;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.size() >= 5; }, 5000)) << qPrintable(todas.join(QLatin1Char('\n')));
    QCoreApplication::processEvents();
    EXPECT_EQ(monitor.size(), 5) << qPrintable(monitor.join(QLatin1Char('\n')));
    const QList<QWidget *> abertas = mensagensAbertas();
    ASSERT_EQ(abertas.size(), 1);
    QWidget *mensagem = abertas.first();
    const Qt::WindowFlags botoes = Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                   Qt::WindowSystemMenuHint;
    EXPECT_FALSE(mensagem->windowFlags() & botoes);
    EXPECT_TRUE(mensagem->windowFlags() & Qt::CustomizeWindowHint);
    QPushButton *ok = mensagem->findChild<QPushButton *>();
    ASSERT_NE(ok, nullptr);
    QTRY_COMPARE(QApplication::activeWindow(), mensagem);
    EXPECT_EQ(mensagem->focusWidget(), ok);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(mensagensAbertas().isEmpty());

    // Still dead: the next box brings the message back.
    enviar(caixa("101", "1020046"));
    EXPECT_EQ(aguardarResposta(), QStringLiteral("400: ") + mensagens_erro::ERROR_9992);
    ASSERT_TRUE(QTest::qWaitFor([] { return !mensagensAbertas().isEmpty(); }, 5000));
    parar();
    QCoreApplication::processEvents();
    EXPECT_EQ(mensagensAbertas().size(), 1);
    EXPECT_EQ(conveyor->bytesAvailable(), 0);
    for (QWidget *janela : mensagensAbertas())
        janela->findChild<QPushButton *>()->click();
}

} // namespace
