#include "formulario_na_tela.h"
#include "host/texto_controle.h"
#include "station/form/linha_status.h"
#include "station/form/producao_automatizada.h"
#include "station/log/grade_producao.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/test_database.h"

#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QDate>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QRect naTela(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// A plant PC with a 1366 x 768 screen: the station opens maximised and every
// control, the start button above all, stays on the screen.
TEST(Tela1366x768, FormularioCabeNaTelaComOBotaoIniciar)
{
    QScreen *tela = QGuiApplication::primaryScreen();
    ASSERT_EQ(tela->geometry(), QRect(0, 0, 1366, 768)) << "the test needs its 1366 x 768 offscreen screen";

    testsupport::carregarPlantaDemo();
    qputenv("ClientName", "ESTACAO-DEMO");
    BoundDataModule dataModule;
    DialogRecorder dialogs;
    TF_ProducaoAutomatizada form;
    // The form's own size before it is maximised.
    EXPECT_EQ(form.size(), QSize(1137, 634));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.isMaximized());
    QTRY_VERIFY(tela->availableGeometry().contains(form.frameGeometry()));

    const QRect area = tela->availableGeometry();
    const QList<const QWidget *> controles = {form.btnInicio,   form.edtprogresso, form.DBLookupComboBox1,
                                              form.cxDateEdit1, form.edtestacao,   form.cxGrid1};
    for (const QWidget *controle : controles) {
        EXPECT_TRUE(area.contains(naTela(controle))) << controle->metaObject()->className() << " at "
                                                     << naTela(controle).x() << "," << naTela(controle).y() << " "
                                                     << controle->width() << "x" << controle->height();
    }
    EXPECT_EQ(form.btnInicio->size(), QSize(124, 50));
    EXPECT_EQ(form.edtprogresso->height(), 47);
    // The whole form also fits the client area it is designed for.
    EXPECT_LE(form.minimumSizeHint().width(), 1137);
    EXPECT_LE(form.minimumSizeHint().height(), 634);
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
    qunsetenv("ClientName");
}

// Every text of the station's screen whole at 1366 x 768 in the host's
// three languages, and the grid's refusal reason in view, through the
// states of the status line: shown, running, waiting for each conveyor,
// reconnecting, stopped.
class TextosInteiros : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }
    void SetUp() override
    {
        qputenv("ClientName", "ESTACAO-DEMO");
        // The Torfresma line's conveyor server on a port of the system's choosing.
        fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set port_automatizacao = 0 where id_linha_producao = 102"));
        ASSERT_TRUE(dataModule.usarTraducaoDemo());
    }
    void TearDown() override { qunsetenv("ClientName"); }

    BoundDataModule dataModule;
    testsupport::Connection fixture;
    DialogRecorder dialogs;
};

// The text area of a line edit: its contents rectangle less the margin the
// edit keeps on both sides of the text.
int larguraDoTexto(const QLineEdit &edit)
{
    QStyleOptionFrame opcao;
    opcao.initFrom(&edit);
    opcao.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, &edit);
    opcao.midLineWidth = 0;
    opcao.state |= QStyle::State_Sunken;
    opcao.features = QStyleOptionFrame::None;
    const QRect conteudo = edit.style()->subElementRect(QStyle::SE_LineEditContents, &opcao, &edit);
    return conteudo.width() - edit.textMargins().left() - edit.textMargins().right() - 4;
}

void verificarStatus(const TF_ProducaoAutomatizada &form)
{
    const QLineEdit &status = *form.edtprogresso;
    const int texto = QFontMetrics(status.font()).horizontalAdvance(status.text());
    EXPECT_LE(texto, larguraDoTexto(status)) << "status \"" << qPrintable(status.text()) << "\" at "
                                             << status.font().pixelSize() << " px";
    EXPECT_EQ(status.width(), 700) << "the status line has its design width";
    // Shrunk only for a text that does not fit at the design's size.
    QFont projeto = status.font();
    projeto.setPixelSize(32);
    if (QFontMetrics(projeto).horizontalAdvance(status.text()) <= larguraDoTexto(status)) {
        EXPECT_EQ(status.font().pixelSize(), 32) << qPrintable(status.text());
    }
}

void verificarControles(const TF_ProducaoAutomatizada &form)
{
    for (const QLabel *rotulo : form.findChildren<QLabel *>()) {
        if (!rotulo->isVisibleTo(&form) || rotulo->text().isEmpty())
            continue;
        EXPECT_LE(QFontMetrics(rotulo->font()).horizontalAdvance(rotulo->text()), rotulo->contentsRect().width())
            << "label \"" << qPrintable(rotulo->text()) << "\"";
    }
    for (const QPushButton *botao : form.findChildren<QPushButton *>()) {
        if (!botao->isVisibleTo(&form))
            continue;
        EXPECT_LE(botao->sizeHint().width(), botao->width()) << "button \"" << qPrintable(botao->text()) << "\"";
        EXPECT_LE(QFontMetrics(botao->font()).horizontalAdvance(botao->text()), botao->width())
            << "button \"" << qPrintable(botao->text()) << "\"";
    }
    QStyleOptionComboBox opcao;
    opcao.initFrom(form.DBLookupComboBox1);
    opcao.editable = false;
    opcao.currentText = form.DBLookupComboBox1->currentText();
    const QRect campo = form.DBLookupComboBox1->style()->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxEditField,
                                                                       form.DBLookupComboBox1);
    EXPECT_LE(QFontMetrics(form.DBLookupComboBox1->font()).horizontalAdvance(form.DBLookupComboBox1->currentText()), campo.width())
        << qPrintable(form.DBLookupComboBox1->currentText());
    EXPECT_LE(QFontMetrics(form.edtestacao->font()).horizontalAdvance(form.edtestacao->text()), larguraDoTexto(*form.edtestacao));

    const QTableView &grade = *form.cxGrid1;
    const QHeaderView &cabecalho = *grade.horizontalHeader();
    const int margem = cabecalho.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &cabecalho);
    // In bold, as the header draws its titles while rows are selected.
    QFont negrito = cabecalho.font();
    negrito.setBold(true);
    const auto titulo = [&](int coluna) {
        return QFontMetrics(negrito).horizontalAdvance(grade.model()->headerData(coluna, Qt::Horizontal).toString()) + 2 * margem;
    };
    for (int coluna = 0; coluna < grade.model()->columnCount(); ++coluna)
        EXPECT_GE(cabecalho.sectionSize(coluna), titulo(coluna))
            << "header \"" << qPrintable(grade.model()->headerData(coluna, Qt::Horizontal).toString()) << "\"";
    // The box number whole and the refusal reason, title and first words, in
    // view without scrolling sideways.
    const int visivel = grade.viewport()->width();
    EXPECT_EQ(grade.horizontalScrollBar()->value(), 0);
    const int numero = TGradeProducaoModel::colunaMensagem - 1;
    EXPECT_LE(grade.columnViewportPosition(numero) + grade.columnWidth(numero), visivel);
    const int mensagem = grade.columnViewportPosition(TGradeProducaoModel::colunaMensagem);
    EXPECT_LE(mensagem + titulo(TGradeProducaoModel::colunaMensagem), visivel)
        << "\"Mensagem\" starts at " << mensagem << " of a " << visivel << " px viewport";
    EXPECT_LE(mensagem + QFontMetrics(grade.font()).horizontalAdvance(QStringLiteral("ERROR_9992: Erro na impressão")), visivel);
}

TEST_F(TextosInteiros, EmCadaIdiomaEEstado)
{
    // What the reading thread writes to the status line, by conveyor.
    const QStringList textosDaCorrida = {
        QStringLiteral("ERP Disponível - Aguardando..."),
        QStringLiteral("ERP Disponível - Aguardando Retorno..."),
        QStringLiteral("ERP Disponível - Aguardando Retorno Server Aplipack..."),
        QStringLiteral("Processando Retorno..."),
        QStringLiteral("Executando Processo..."),
        QStringLiteral("Lendo Peso..."),
        QStringLiteral("Banco de dados indisponível - Reconectando..."),
    };
    for (const int idioma : {1, 2, 3}) {
        SCOPED_TRACE(idioma);
        dataModule.module().setActiveLanguage(idioma);
        TF_ProducaoAutomatizada form;
        ASSERT_NO_FATAL_FAILURE(mostrarNaLinha102(form));
        QCoreApplication::processEvents();

        EXPECT_EQ(form.edtprogresso->text(), TextoControle(QStringLiteral("Aguardando iniciar o processo...")));
        verificarStatus(form);
        verificarControles(form);

        ASSERT_TRUE(form.pnInicio->isEnabled());
        form.btnInicioClick();
        ASSERT_TRUE(form.emExecucao());
        verificarStatus(form);
        verificarControles(form);
        // The run's own first status, then every other text a run writes.
        QTRY_COMPARE(form.edtprogresso->text(), TextoControle(textosDaCorrida.first()));
        for (const QString &texto : textosDaCorrida) {
            SCOPED_TRACE(qPrintable(texto));
            form.estado.setStatus(texto);
            QTRY_COMPARE(form.edtprogresso->text(), TextoControle(texto));
            if (idioma != 1) {
                EXPECT_NE(form.edtprogresso->text(), texto) << "untranslated";
            }
            verificarStatus(form);
        }
        form.btnInicioClick();
        ASSERT_FALSE(form.emExecucao());
        QTRY_VERIFY(form.estado.thread() == nullptr);
        EXPECT_EQ(form.edtprogresso->text(), TextoControle(QStringLiteral("Parado")));
        verificarStatus(form);
        verificarControles(form);
        form.close();
    }
    for (const auto &d : dialogs.dialogs)
        ADD_FAILURE() << "unexpected dialog: " << qPrintable(d.text);
}

// The grid keeps the operator's place while boxes come in. A day of its
// own (20/03/2001) on line 102 holds 40 refused boxes, more than the grid
// shows at once; each test then adds five more, as five boxes would, and
// lets the form take in the new rows as it does after a box.
class LugarNaGrade : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }
    void SetUp() override
    {
        qputenv("ClientName", "ESTACAO-DEMO");
        fixture.exec(QStringLiteral("delete from talvo_pcp.producao_automatica where data_criacao >= '2001-03-20' and data_criacao < '2001-03-21'"));
        acrescentarCaixas(40);
        form = std::make_unique<TF_ProducaoAutomatizada>();
        ASSERT_NO_FATAL_FAILURE(mostrarNaLinha102(*form));
        form->cxDateEdit1->setDate(QDate(2001, 3, 20));
        form->btnatualizarClick();
        ASSERT_EQ(form->grade->rowCount(), 40);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->cxGrid1->verticalScrollBar()->maximum() > 5; }, 5000))
            << "the day's rows fill more than the grid";
    }
    void TearDown() override
    {
        for (const auto &d : dialogs.dialogs)
            ADD_FAILURE() << "unexpected dialog: " << qPrintable(d.text);
        form.reset();
        qunsetenv("ClientName");
    }

    void acrescentarCaixas(int quantidade)
    {
        fixture.exec(QStringLiteral("insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, data_criacao, "
                                    "string_plc, mensagem_erro) select nextval('talvo_pcp.sq_producao_automatica'), 102, "
                                    "'2001-03-20 08:00:00', 'caixa ' || n, 'ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)' "
                                    "from generate_series(1, %1) n order by n")
                         .arg(quantidade));
    }

    // The five new boxes, taken in as after a box.
    void chegamCincoCaixas()
    {
        acrescentarCaixas(5);
        form->estado.AtualizarRegistrosNovos();
        QCoreApplication::processEvents();
    }

    qint64 maisNovo()
    {
        return fixture.scalar(QStringLiteral("select max(id_producao_automatica) from talvo_pcp.producao_automatica "
                                             "where data_criacao >= '2001-03-20' and data_criacao < '2001-03-21'"))
            .toLongLong();
    }

    BoundDataModule dataModule;
    testsupport::Connection fixture;
    DialogRecorder dialogs;
    std::unique_ptr<TF_ProducaoAutomatizada> form;
};

TEST_F(LugarNaGrade, LinhaEscolhidaFicaEscolhidaNoMesmoLugar)
{
    QTableView &grade = *form->cxGrid1;
    // The operator clicks the eighth row to read it.
    const QModelIndex escolhida = form->grade->index(7, TGradeProducaoModel::colunaMensagem);
    QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, grade.visualRect(escolhida).center());
    ASSERT_EQ(grade.selectionModel()->selectedRows().size(), 1);
    const qint64 id = form->grade->idDaLinha(7);
    const int lugar = grade.visualRect(escolhida).top();
    EXPECT_FALSE(form->btnCaixasNovas->isVisible());

    for (const bool completa : {false, true}) {
        SCOPED_TRACE(completa ? "Atualizar" : "after a box");
        if (completa) {
            acrescentarCaixas(5);
            form->btnatualizarClick();
            QCoreApplication::processEvents();
        } else {
            chegamCincoCaixas();
        }
        const QModelIndexList selecionadas = grade.selectionModel()->selectedRows();
        ASSERT_EQ(selecionadas.size(), 1);
        EXPECT_EQ(form->grade->idDaLinha(selecionadas[0].row()), id);
        EXPECT_EQ(form->grade->idDaLinha(grade.currentIndex().row()), id);
        EXPECT_EQ(grade.visualRect(selecionadas[0]).top(), lugar);
        // The new rows wait above, counted by the cue.
        EXPECT_EQ(form->grade->idDaLinha(0), maisNovo());
        EXPECT_TRUE(form->btnCaixasNovas->isVisible());
        EXPECT_EQ(form->btnCaixasNovas->text(), QStringLiteral("Caixas novas: %1").arg(completa ? 10 : 5));
    }

    // The cue takes the operator to the newest rows and goes away.
    form->btnCaixasNovas->click();
    EXPECT_EQ(grade.verticalScrollBar()->value(), 0);
    EXPECT_FALSE(form->btnCaixasNovas->isVisible());
}

// Each row as the operator reads it, one a line: log id, message and its colour.
std::string linhasVistas(const TGradeProducaoModel &grade)
{
    QStringList linhas;
    for (int linha = 0; linha < grade.rowCount(); ++linha) {
        const QModelIndex mensagem = grade.index(linha, TGradeProducaoModel::colunaMensagem);
        linhas.append(QStringLiteral("%1 %2 %3").arg(grade.idDaLinha(linha)).arg(grade.data(mensagem).toString(),
                                                                              grade.data(mensagem, Qt::BackgroundRole).value<QColor>().name()));
    }
    return linhas.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LugarNaGrade, SegundaViaImpressaDeUmaLinhaAntigaApareceAposUmaCaixa)
{
    // A box of the early morning whose label failed, well below the rows a
    // refresh after a box reads again by their place.
    fixture.exec(QStringLiteral(
        "insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto, codigo_empresa, amostra, data_criacao) "
        "values (1029201, 102, 1001, 1, 'N', '2001-03-20 07:00:00') on conflict do nothing;"
        "insert into talvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tara_total, quantidade, id_linha_producao) "
        "values (9300001, '00093001', '2001-03-20', 1001, 11.5, 0.5, 5, 102) on conflict do nothing;"
        "update talvo_pcp.lote_entrada set segunda_via = 0 where id_lote_entrada = 9300001;"
        "insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_criacao, string_plc, mensagem_erro) "
        "values (nextval('talvo_pcp.sq_producao_automatica'), 102, 1029201, 9300001, '2001-03-20 07:00:00', '', "
        "'ERROR_9992: Erro na impressão da etiqueta testeira')"));
    const qint64 falhada = maisNovo();
    acrescentarCaixas(40);
    form->btnatualizarClick();
    const int lugar = form->grade->linhaDoId(falhada);
    ASSERT_GE(lugar, 40);
    const QModelIndex mensagem = form->grade->index(lugar, TGradeProducaoModel::colunaMensagem);
    ASSERT_EQ(form->grade->data(mensagem, Qt::BackgroundRole).value<QColor>(), QColor(255, 117, 117));

    // Another station prints its second copy; then a box arrives here.
    fixture.exec(QStringLiteral("update talvo_pcp.lote_entrada set segunda_via = 1 where id_lote_entrada = 9300001"));
    chegamCincoCaixas();
    EXPECT_EQ(form->grade->linhaDoId(falhada), lugar + 5);
    const QModelIndex depois = form->grade->index(lugar + 5, TGradeProducaoModel::colunaMensagem);
    EXPECT_EQ(form->grade->data(depois).toString().toStdString(), TextoControle(SegundaViaImpressa).toStdString());
    EXPECT_EQ(form->grade->data(depois, Qt::BackgroundRole).value<QColor>(), corSegundaViaImpressa);

    // What the refresh after a box shows is what Atualizar reads afresh.
    const std::string aposCaixa = linhasVistas(*form->grade);
    form->btnatualizarClick();
    EXPECT_EQ(linhasVistas(*form->grade), aposCaixa);
}

TEST_F(LugarNaGrade, SemLinhaEscolhidaAMaisNovaFicaAVista)
{
    QTableView &grade = *form->cxGrid1;
    ASSERT_TRUE(grade.selectionModel()->selectedRows().isEmpty());
    chegamCincoCaixas();
    ASSERT_EQ(form->grade->rowCount(), 45);
    EXPECT_EQ(form->grade->idDaLinha(0), maisNovo());
    EXPECT_EQ(grade.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(grade.viewport()->rect().contains(grade.visualRect(form->grade->index(0, 0))));
    EXPECT_FALSE(form->btnCaixasNovas->isVisible());
}

} // namespace
