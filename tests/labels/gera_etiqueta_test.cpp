#include "label_fixture.h"

#include "labels/consulta_tela.h"
#include "labels/gera_etiqueta_testeira.h"
#include "labels/impressao_segunda_via.h"
#include "labels/processo_etiqueta.h"
#include "labels/secao_impressao.h"
#include "labels/segunda_via.h"

#include "db/database.h"
#include "db/query.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QWidget>
#include <thread>

namespace {

// Counts how often a widget was shown.
class ShowCounter : public QObject {
public:
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

class LabelGenerator : public LabelTest {
protected:
    LabelGenerator()
    {
        fixture.exec(QStringLiteral("select setval('talvo_pcp.sq_numero_caixa', 500)"));
        insertLayout(1, QStringLiteral("select :NUMERO_CAIXA as caixa, :PESO_LIQUIDO as peso"),
                     QStringLiteral("^XA^FD<<CAIXA>>;<<PESO>>^XZ"));
        insertLayout(2, QStringLiteral("select :NUMERO_CAIXA as caixa"), QStringLiteral("^XA^FDsecundaria <<CAIXA>>^XZ"));
        insertLayout(3, QStringLiteral("select :NAO_DECLARADO as x"), QStringLiteral("^XA<<X>>^XZ"));
        request.imprimeTesteira = true;
        request.portaImpressora = port();
        request.idLayoutImpressao = 1;
        request.pesoLiquido = 18.45;
        request.qtdEtiquetas = 1;
    }

    // Lines printed, one label per line.
    QStringList labels() const
    {
        return QString::fromUtf8(read()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    bool run(bool internal = false)
    {
        auto processo = TGeraEtiquetaTesteira::CriarEtq(request, internal);
        processo->aguardar();
        EXPECT_TRUE(processo->terminado());
        return processo->retornoValidacaoTesteira();
    }

    TEtiqueta request;
};

TEST_F(LabelGenerator, BroughtBoxNumberServesOnlyTheFirstLabel)
{
    QStatusBar status;
    QProgressBar gauge;
    QWidget panel;
    ShowCounter counter;
    panel.installEventFilter(&counter);
    request.BarraStatus = &status;
    request.BarraProgressao = &gauge;
    request.pnlConfirmaPesagem = &panel;
    request.numeroCaixa = QStringLiteral("000123");
    request.qtdEtiquetas = 3;

    EXPECT_TRUE(run());
    EXPECT_EQ(labels(), QStringList({QStringLiteral("^XA^FD000123;18,45^XZ"), QStringLiteral("^XA^FD00000501;18,45^XZ"),
                                     QStringLiteral("^XA^FD00000502;18,45^XZ")}));
    EXPECT_EQ(status.currentMessage(), QStringLiteral("Etiquetas Impressas: 3 de 3"));
    EXPECT_EQ(gauge.maximum(), 3);
    EXPECT_EQ(gauge.value(), 3);
    // Shown once per good label, hidden again at the end.
    EXPECT_EQ(counter.shows, 3);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(usesOf(1), 3);
    // The caller's record is untouched.
    EXPECT_EQ(request.numeroCaixa, QStringLiteral("000123"));
    EXPECT_EQ(request.iteracaoEtiquetas, 0);
    EXPECT_FALSE(request.retornoValidacaoTesteira);
}

// The station sets no screen widgets: its label run never waits for the
// user-interface thread, so a box's reply does not queue behind the form.
TEST_F(LabelGenerator, RunWithoutWidgetsFinishesWhileTheInterfaceIsBusy)
{
    request.numeroCaixa = QStringLiteral("B1");
    auto processo = TGeraEtiquetaTesteira::CriarEtq(request, false);
    // This thread is the user-interface thread and handles no event meanwhile.
    QDeadlineTimer prazo(10000);
    while (!processo->terminado() && !prazo.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(processo->terminado());
    processo->aguardar();
    EXPECT_TRUE(processo->retornoValidacaoTesteira());
    EXPECT_EQ(labels(), QStringList({QStringLiteral("^XA^FDB1;18,45^XZ")}));
}

TEST_F(LabelGenerator, IsentoInAnyCaseIsNeverNumbered)
{
    request.numeroCaixa = QStringLiteral("Isento");
    request.qtdEtiquetas = 2;
    EXPECT_TRUE(run());
    EXPECT_EQ(labels(), QStringList({QStringLiteral("^XA^FDIsento;18,45^XZ"), QStringLiteral("^XA^FDIsento;18,45^XZ")}));
    EXPECT_EQ(fixture.scalar(QStringLiteral("select last_value from talvo_pcp.sq_numero_caixa")), QStringLiteral("500"));
}

TEST_F(LabelGenerator, EmptyBoxNumberAndZeroLabelsGiveOneNumberedLabel)
{
    QStatusBar status;
    request.BarraStatus = &status;
    request.qtdEtiquetas = 0;
    EXPECT_TRUE(run());
    EXPECT_EQ(labels(), QStringList({QStringLiteral("^XA^FD00000501;18,45^XZ")}));
    EXPECT_EQ(status.currentMessage(), QStringLiteral("Etiquetas Impressas: 1 de 1"));
}

TEST_F(LabelGenerator, SecondaryLayoutFollowsAGoodPrimaryOnly)
{
    request.numeroCaixa = QStringLiteral("A1");
    request.idLayoutImpressaoSecundaria = 2;
    EXPECT_TRUE(run());
    EXPECT_EQ(labels(), QStringList({QStringLiteral("^XA^FDA1;18,45^XZ"), QStringLiteral("^XA^FDsecundaria A1^XZ")}));

    // A failing primary: its message, and the secondary is not attempted.
    request.idLayoutImpressao = 3;
    EXPECT_FALSE(run());
    EXPECT_EQ(labels().size(), 2);
    EXPECT_EQ(messages(), QStringList({QStringLiteral("Parâmetro (NAO_DECLARADO) informado no SQL do Layout de "
                                                      "Etiqueta (3) não previsto na Rotina de Impressão")}));
    EXPECT_EQ(usesOf(2), 1);
}

TEST_F(LabelGenerator, UnknownLayoutEndsTheRunWithOneMessage)
{
    request.idLayoutImpressao = 77;
    request.qtdEtiquetas = 3;
    request.numeroCaixa = QStringLiteral("ISENTO");
    EXPECT_TRUE(run());
    EXPECT_EQ(messages(), QStringList({QStringLiteral("Verifique a existência do Layout Informado(77)!")}));
    ASSERT_EQ(recorder.dialogs.size(), 1);
    EXPECT_TRUE(recorder.dialogs[0].sound);
    EXPECT_FALSE(QFile::exists(port()));
}

TEST_F(LabelGenerator, WithoutPrintingTheConfirmationIsStillShown)
{
    QWidget panel;
    ShowCounter counter;
    panel.installEventFilter(&counter);
    request.pnlConfirmaPesagem = &panel;
    request.imprimeTesteira = false;
    request.numeroCaixa = QStringLiteral("ISENTO");
    EXPECT_TRUE(run());
    EXPECT_EQ(counter.shows, 1);
    EXPECT_FALSE(QFile::exists(port()));
}

TEST_F(LabelGenerator, UnknownDatabaseAliasEndsTheRunAndStillSignals)
{
    request.dataBaseName = QStringLiteral("  Nenhum_Banco ");
    request.numeroCaixa = QStringLiteral("ISENTO");
    EXPECT_TRUE(run());
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(QFile::exists(port()));
}

TEST_F(LabelGenerator, LayoutParametersFollowTheRequest)
{
    fixture.exec(QStringLiteral("insert into talvo_pcp.linha_producao (id_linha_producao, codigo_empresa) values (7, 3)"));
    insertLayout(10,
                 QStringLiteral("select :empresa as e, :codigo_empresa as ce, :data as d, :banda as b, "
                                ":quantidade as q, :cliente as c"),
                 QStringLiteral("<<E>>|<<CE>>|<<D>>|<<B>>|<<Q>>|<<C>>"));
    request.idLayoutImpressao = 10;
    request.numeroCaixa = QStringLiteral("ISENTO");
    request.idLinhaProducao = 7;
    request.dataProducao = QDateTime(QDate(2024, 5, 13), QTime(0, 0));
    request.banda = 2;
    request.qtdPC = 12;
    EXPECT_TRUE(run());
    EXPECT_EQ(labels(), QStringList({QStringLiteral("3|3|13/05/2024|2|12|")}));
}

TEST_F(LabelGenerator, InternalLabelRequestPrintsOneLabelWithItsCounts)
{
    insertLayout(11,
                 QStringLiteral("select :REPRESENTANTE as r, :QUANTIDADE_ETIQUETAS as q, :EMPRESA as e, "
                                ":CODIGO_BARRA as cb, :lote_extra as x"),
                 QStringLiteral("<<R>>|<<Q>>|<<E>>|<<CB>>|<<X>>"));
    db::Query extras;
    extras.addLine(QStringLiteral("select 'LOTE_EXTRA' as parametro, 'L-9' as valor"));
    extras.open();
    request.Q_ParametrosAdicionais = &extras;
    request.idLayoutImpressao = 11;
    request.numeroCaixa = QStringLiteral("ISENTO");
    request.qtdEtiquetas = 5;
    request.codigoProduto = QStringLiteral("P-1");
    request.codigoBarrasEtiquetaInterna = QStringLiteral("789");
    EXPECT_TRUE(run(true));
    EXPECT_EQ(labels(), QStringList({QStringLiteral("5|5|P-1|789|L-9")}));

    // Not an internal-label request: its counts are not declared.
    request.qtdEtiquetas = 1;
    EXPECT_FALSE(run(false));
    EXPECT_EQ(messages(), QStringList({QStringLiteral("Parâmetro (REPRESENTANTE) informado no SQL do Layout de "
                                                      "Etiqueta (11) não previsto na Rotina de Impressão")}));
}

TEST_F(LabelGenerator, CallersQueriesAreReopenedAfterEachLabel)
{
    fixture.exec(QStringLiteral("insert into talvo_ven.produto (sequencial_produto, codigo_produto) values "
                                "(1, 'A'), (2, 'B'), (3, 'C')"));
    db::Query saldo;
    saldo.addLine(QStringLiteral("select codigo_produto from talvo_ven.produto order by codigo_produto"));
    saldo.open();
    saldo.next();
    TConsultaQuery saldoTela(saldo);
    db::Query pallet;
    pallet.addLine(QStringLiteral("select * from tabela_que_nao_existe"));
    TConsultaQuery palletTela(pallet);
    request.Q_SaldoProducao = &saldoTela;
    request.Q_BuscaPallet = &palletTela;
    request.numeroCaixa = QStringLiteral("ISENTO");
    fixture.exec(QStringLiteral("delete from talvo_ven.produto where codigo_produto = 'A'"));
    EXPECT_TRUE(run());
    // Reopened and back on the product it showed.
    EXPECT_EQ(saldo.recordCount(), 2);
    EXPECT_EQ(saldo.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString(), QStringLiteral("B"));
    EXPECT_EQ(messages(), QStringList({QStringLiteral("Problemas com a impressão da Etiqueta Pallet!")}));
}

TEST_F(LabelGenerator, LotEntryAndSlaughterLotsOfARequestThatAsksForThem)
{
    request.geraLoteEntrada = true;
    request.geraProducaoAutomatica = true;
    request.atualizaLoteAbate = 1;
    request.listaLoteAbate = TListaLoteAbate{{QStringLiteral("L1"), {11, 4}}, {QStringLiteral("L2"), {12, 6}}};
    request.PreEtiquetasLeitura = QStringLiteral("R");
    request.PreEtiquetaQtdePecas = 12;
    request.qtdEtiquetas = 2;
    request.numeroCaixa = QStringLiteral("C-1");
    EXPECT_TRUE(run());
    EXPECT_EQ(fixture.scalar(QStringLiteral("select string_agg(numero_caixa || ':' || producao, ',' order by "
                                            "id_lote_entrada) from talvo_pcp.lote_entrada")),
              QStringLiteral("C-1:1,00000501:1"));
    EXPECT_EQ(fixture.scalar(QStringLiteral("select string_agg(string_plc, ',') from talvo_pcp.producao_automatica")),
              QStringLiteral("R%12%18450g,R%12%18450g"));
    // The slaughter lots go with the first label only.
    EXPECT_EQ(fixture.scalar(QStringLiteral("select string_agg(l.id_lote_abate || '=' || l.quantidade_peca || '@' || "
                                            "e.numero_caixa, ',' order by l.id_lote_abate) "
                                            "from talvo_pcp.lote_entrada_lote_abate l "
                                            "join talvo_pcp.lote_entrada e using (id_lote_entrada)")),
              QStringLiteral("11=4@C-1,12=6@C-1"));
}

TEST_F(LabelGenerator, LotEntryThatCannotBeWrittenEndsTheRun)
{
    request.geraLoteEntrada = true;
    request.qtdEtiquetas = 2;
    request.numeroCaixa = QString(40, QLatin1Char('9'));
    EXPECT_TRUE(run());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("Problemas ao gerar Etiqueta Testeira!")));
    EXPECT_EQ(recorder.dialogs[0].sound, true);
    EXPECT_FALSE(QFile::exists(port()));
    EXPECT_EQ(fixture.scalar(QStringLiteral("select count(*) from talvo_pcp.lote_entrada")), QStringLiteral("0"));
}

// A second copy of lot entry 90 (box S-1) that fails, one way after the
// other: a failure before any byte left the station releases the entry
// (offered again, no second-copy row) and gives the reason; a connection lost
// before the release leaves it claimed, which is uncertain, until a
// supervisor releases it. Then one that prints and is recorded, and one more
// that finds the entry taken and prints nothing.
TEST_F(LabelGenerator, SecondCopyIsRecordedOnlyOnceItPrinted)
{
    using segunda_via::Resultado;
    fixture.exec(QStringLiteral("insert into talvo_pcp.lote_entrada (id_lote_entrada, numero_caixa) values (90, 'S-1')"));
    // A layout whose statement drops the station's database connection.
    insertLayout(4, QStringLiteral("select pg_terminate_backend(pg_backend_pid()) as x"), QStringLiteral("^XA<<X>>^XZ"));
    request.seta2ViaImpressa = true;
    request.idLoteEntrada = 90;
    request.idMotivoSegundaVia = 4;
    request.nomeTerminal = QStringLiteral("ESTACAO-ETIQUETA");
    request.numeroCaixa = QStringLiteral("S-1");
    const auto segundaVia = [this] {
        return fixture.scalar(QStringLiteral("select segunda_via || ':' || (select count(*) from talvo_pcp.segunda_via) "
                                             "from talvo_pcp.lote_entrada where id_lote_entrada = 90"));
    };
    const auto imprimir = [this] { return segunda_via::ImprimirSegundaVia(90, [this] { return request; }); };
    const struct {
        const char *caso;
        double layout;
        QString porta;
        QString motivo;
        Resultado resultado;
        QString estado;
    } falhas[] = {
        {"printer refused", 1, port(QStringLiteral("sem-pasta/printer.out")), QStringLiteral("sem-pasta"), Resultado::NaoImpressa, QStringLiteral("0:0")},
        {"missing layout", 77, port(), QStringLiteral("Verifique a existência do Layout Informado(77)!"), Resultado::NaoImpressa, QStringLiteral("0:0")},
        {"layout that cannot be rendered", 3, port(), QStringLiteral("NAO_DECLARADO"), Resultado::NaoImpressa, QStringLiteral("0:0")},
        {"connection lost while rendering", 4, port(), QStringLiteral("terminat"), Resultado::Incerta, QStringLiteral("2:0")},
    };
    for (const auto &f : falhas) {
        SCOPED_TRACE(f.caso);
        request.idLayoutImpressao = f.layout;
        request.portaImpressora = f.porta;
        const segunda_via::TSegundaVia copia = imprimir();
        EXPECT_EQ(copia.resultado, f.resultado);
        EXPECT_TRUE(copia.motivo.contains(f.motivo, Qt::CaseInsensitive)) << qPrintable(copia.motivo);
        EXPECT_EQ(segundaVia(), f.estado);
        EXPECT_TRUE(labels().isEmpty());
    }
    db::registry::get(QStringLiteral("Data_Base")).reconnect();
    // Claimed and never released: not printed again until a supervisor releases it.
    EXPECT_EQ(imprimir().resultado, Resultado::Indisponivel);
    EXPECT_TRUE(segunda_via::LiberarIncerta(90));

    request.idLayoutImpressao = 1;
    request.portaImpressora = port();
    const segunda_via::TSegundaVia impressa = imprimir();
    EXPECT_EQ(impressa.resultado, Resultado::Impressa);
    EXPECT_TRUE(impressa.motivo.isEmpty()) << qPrintable(impressa.motivo);
    EXPECT_EQ(labels(), QStringList({QStringLiteral("^XA^FDS-1;18,45^XZ")}));
    EXPECT_EQ(segundaVia(), QStringLiteral("1:1"));
    EXPECT_EQ(fixture.scalar(QStringLiteral("select id_lote_entrada || ':' || id_motivo_segunda_via || ':' || estacao from talvo_pcp.segunda_via")),
              QStringLiteral("90:4:ESTACAO-ETIQUETA"));

    EXPECT_EQ(imprimir().resultado, Resultado::Indisponivel);
    EXPECT_EQ(labels().size(), 1);
    EXPECT_EQ(segundaVia(), QStringLiteral("1:1"));
}

TEST_F(LabelGenerator, PortRunsAreSerialisedWhileSpooledRunsOverlap)
{
    request.numeroCaixa = QStringLiteral("ISENTO");
    std::unique_lock held(SecaoImpressao);
    auto first = TGeraEtiquetaTesteira::CriarEtq(request, false);
    auto second = TGeraEtiquetaTesteira::CriarEtq(request, false);
    TEtiqueta spooled = request;
    spooled.usaSpoolImpressora = true;
    spooled.portaImpressora = port(QStringLiteral("spooled.out"));
    // A new-kind layout goes to the port even when the queue is asked for.
    auto third = TGeraEtiquetaTesteira::CriarEtq(spooled, false);
    third->aguardar();
    EXPECT_EQ(read(QStringLiteral("spooled.out")), QByteArray("^XA^FDISENTO;18,45^XZ\r\n"));
    EXPECT_FALSE(first->terminado());
    EXPECT_FALSE(second->terminado());
    EXPECT_FALSE(QFile::exists(port()));
    held.unlock();
    first->aguardar();
    second->aguardar();
    EXPECT_EQ(labels().size(), 2);
}

TEST_F(LabelGenerator, ReadingThreadWaitsWhileTheScreenThreadServesTheGenerator)
{
    request.idLayoutImpressao = 77;
    std::shared_ptr<TProcessoEtiqueta> processo;
    QEventLoop screen;
    std::thread reading([&] {
        processo = TGeraEtiquetaTesteira::CriarEtq(request, false);
        processo->aguardar();
        QMetaObject::invokeMethod(&screen, &QEventLoop::quit, Qt::QueuedConnection);
    });
    screen.exec();
    reading.join();
    EXPECT_TRUE(processo->terminado());
    // The message needed the screen thread while the reading thread waited.
    EXPECT_EQ(messages(), QStringList({QStringLiteral("Verifique a existência do Layout Informado(77)!")}));
}

} // namespace
