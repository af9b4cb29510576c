// A dead label printer on the Torfresma line 102: the box is recorded, the
// conveyor gets its one reply at once and the log shows the box unlabelled.
// The printer is a loopback port that refuses connections, or one that
// takes the connection and never reads.
#include "../esteira_torfresma.h"
#include "station/form/reimpressao_etiquetas.h"
#include "station/box/mensagens_erro.h"
#include "support/test_database.h"

#include "../estacao_teste.h"
#include "../porta_recusada.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <latch>
#include <thread>

namespace {

class ImpressoraFalha : public EsteiraTorfresma {
protected:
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

// Four boxes whose labels failed, one of them cancelled since; then two
// reprint runs started together on the same line and day (two supervisors,
// or a station and the unattended run): each offered label prints exactly
// once in all, with one second-copy row per box, and none is offered after.
TEST_F(ImpressoraFalha, DuasReimpressoesJuntasImprimemCadaEtiquetaUmaVez)
{
    testsupport::Connection fixture;
    fixture.exec(QStringLiteral("insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, codigo_empresa, amostra, data_criacao) "
                                "select n, 'TOR' || lpad((n - 1020000)::text, 4, '0'), 102, 1001, 1, 'N', current_date from generate_series(1020031, 1020034) n on conflict do nothing"));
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
    const auto doTeste = [&] {
        QList<EtiquetaComFalha> etiquetas;
        for (const EtiquetaComFalha &e : EtiquetasComFalha(QDate::currentDate(), 102)) {
            if (e.idProducaoAutomatica > registro.inicio().toLongLong())
                etiquetas.append(e);
        }
        return etiquetas;
    };
    QList<EtiquetaComFalha> oferecidas = doTeste();
    ASSERT_EQ(oferecidas.size(), 4);
    // A lot entry cancelled meanwhile is not offered.
    fixture.exec(QStringLiteral("update talvo_pcp.lote_entrada set cancelado = 1 where id_lote_entrada = %1").arg(oferecidas.takeLast().idLoteEntrada));
    QStringList lotes;
    for (const EtiquetaComFalha &e : oferecidas)
        lotes.append(QString::number(e.idLoteEntrada));
    const QList<EtiquetaComFalha> aindaOferecidas = doTeste();
    ASSERT_EQ(aindaOferecidas.size(), 3);
    EXPECT_EQ(aindaOferecidas.last().idLoteEntrada, oferecidas.last().idLoteEntrada);

    // The printer is back; both runs were offered the same three boxes.
    const QString impressora = pasta.filePath(QStringLiteral("impressora.zpl"));
    fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO'").arg(impressora));
    ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estado, 102));
    TEstadoEstacao outraEstacao;
    ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(outraEstacao, 102));
    ResultadoReimpressao primeira, segunda;
    std::latch juntas(2);
    const auto reimprimir = [&](TEstadoEstacao &e, ResultadoReimpressao &r) {
        juntas.arrive_and_wait();
        r = ReimprimirEtiquetas(e, oferecidas);
    };
    std::thread a(reimprimir, std::ref(estado), std::ref(primeira));
    std::thread b(reimprimir, std::ref(outraEstacao), std::ref(segunda));
    std::atomic<int> terminadas{0};
    std::thread espera([&] {
        a.join();
        b.join();
        terminadas = 1;
    });
    // The generators are released on this thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return terminadas.load() == 1; }, 60000));
    espera.join();

    using R = ReimpressaoCaixa::Resultado;
    EXPECT_EQ(primeira.contar(R::Impressa) + segunda.contar(R::Impressa), 3);
    EXPECT_EQ(primeira.contar(R::Indisponivel) + segunda.contar(R::Indisponivel), 3);
    EXPECT_EQ(primeira.contar(R::NaoImpressa) + segunda.contar(R::NaoImpressa), 0);

    QFile arquivo(impressora);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray impresso = arquivo.readAll();
    EXPECT_EQ(impresso.count("^XA"), 3);
    const QString lista = lotes.join(QLatin1Char(','));
    for (const QString &numero : fixture.scalar(QStringLiteral("select string_agg(numero_caixa, ' ') from talvo_pcp.lote_entrada where id_lote_entrada in (%1)").arg(lista))
                                     .split(QLatin1Char(' ')))
        EXPECT_EQ(impresso.count(QByteArray("Caixa: ") + numero.toLatin1()), 1) << qPrintable(numero);
    EXPECT_EQ(fixture.scalar(QStringLiteral("select count(*) from talvo_pcp.lote_entrada where segunda_via = 1 and id_lote_entrada in (%1)").arg(lista)),
              QStringLiteral("3"));
    EXPECT_EQ(fixture.scalar(QStringLiteral("select count(*) || ':' || count(distinct id_lote_entrada) from talvo_pcp.segunda_via where estacao = 'ESTACAO-DEMO' and id_lote_entrada in (%1)").arg(lista)),
              QStringLiteral("3:3"));
    // Printed labels are offered no more.
    EXPECT_TRUE(doTeste().isEmpty());
}

namespace {

// The fields of a ZPL label: what each ^FD holds, by the ^FO position it is drawn at.
QMap<QString, QString> camposZpl(const QString &etiqueta)
{
    QMap<QString, QString> campos;
    static const QRegularExpression campo(QStringLiteral("\\^FO(\\d+,\\d+)[^\\n]*?\\^FD(.*?)\\^FS"));
    for (auto m = campo.globalMatch(etiqueta); m.hasNext();) {
        const QRegularExpressionMatch achado = m.next();
        campos.insert(achado.captured(1), achado.captured(2));
    }
    return campos;
}

} // namespace

// The same box twice: first recorded while the printer takes its label, then,
// recorded again under the same number, while the printer refuses it and
// printed later as a second copy. Both labels carry the same values (gross
// and net weight, dates, box number, barcode), field by field; only the
// second-copy mark differs.
TEST_F(ImpressoraFalha, SegundaViaTemOsValoresDaPrimeiraEtiqueta)
{
    testsupport::Connection fixture;
    fixture.exec(QStringLiteral("insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, codigo_empresa, amostra, data_criacao) "
                                "values (1020051, 'TOR0051', 102, 1001, 1, 'N', current_date) on conflict do nothing"));
    const QString numeracao = fixture.scalar(QStringLiteral("select last_value || ',' || is_called from talvo_pcp.sq_numero_caixa"));
    const QString primeira = pasta.filePath(QStringLiteral("primeira.zpl"));
    iniciar(primeira);
    enviar(caixa("101", "1020051"));
    EXPECT_EQ(aguardarResposta(), QStringLiteral("200: Transação OK"));
    parar();
    // Forget the box and its number, as if it had never come.
    fixture.exec(QStringLiteral("delete from talvo_pcp.lote_entrada where id_lote_entrada in (select id_lote_entrada from talvo_pcp.producao_automatica where id_pre_etiqueta = 1020051);"
                                "delete from talvo_pcp.producao_automatica where id_pre_etiqueta = 1020051;"
                                "select setval('talvo_pcp.sq_numero_caixa', %1)").arg(numeracao));
    // Nor did its text and reply: the station would take it for the conveyor
    // repeating itself.
    estado.guarda.esquecerTomado();
    estado.respostasGuardadas.esquecer(QString::fromLatin1(caixa("101", "1020051")));
    {
        const PortaRecusada recusada;
        iniciar(recusada.url());
        enviar(caixa("101", "1020051"));
        EXPECT_EQ(aguardarResposta(), QStringLiteral("400: ") + mensagens_erro::ERROR_9992);
        parar();
    }
    QList<EtiquetaComFalha> oferecida;
    for (const EtiquetaComFalha &e : EtiquetasComFalha(QDate::currentDate(), 102)) {
        if (fixture.scalar(QStringLiteral("select id_pre_etiqueta from talvo_pcp.producao_automatica where id_producao_automatica = %1").arg(e.idProducaoAutomatica)) == QLatin1String("1020051"))
            oferecida.append(e);
    }
    ASSERT_EQ(oferecida.size(), 1);
    const QString segunda = pasta.filePath(QStringLiteral("segunda.zpl"));
    fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO'").arg(segunda));
    ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estado, 102));
    ASSERT_EQ(ReimprimirEtiquetas(estado, oferecida).contar(ReimpressaoCaixa::Resultado::Impressa), 1);

    QFile a(primeira), b(segunda);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    QMap<QString, QString> camposPrimeira = camposZpl(QString::fromUtf8(a.readAll()));
    QMap<QString, QString> camposSegunda = camposZpl(QString::fromUtf8(b.readAll()));
    ASSERT_GE(camposPrimeira.size(), 7);
    // The mark: empty on the first label, set on the second copy.
    const QString marca = QStringLiteral("600,260");
    EXPECT_EQ(camposPrimeira.take(marca), QString());
    EXPECT_EQ(camposSegunda.take(marca), QStringLiteral("2ª VIA"));
    EXPECT_EQ(camposSegunda.keys(), camposPrimeira.keys());
    for (auto campo = camposPrimeira.cbegin(); campo != camposPrimeira.cend(); ++campo)
        EXPECT_EQ(camposSegunda.value(campo.key()), campo.value()) << "field at " << qPrintable(campo.key());
    const QStringList valores = camposPrimeira.values();
    EXPECT_TRUE(std::any_of(valores.begin(), valores.end(), [](const QString &v) { return v.startsWith(QLatin1String("Peso bruto: ")); }))
        << qPrintable(valores.join(QLatin1Char('|')));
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
