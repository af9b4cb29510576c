/*
 * Exercises the print preview window with real queries, from generating a report to paging,
 * zooming, printing and closing. The fixture attaches a report definition and shows the window;
 * the report is generated when the page box first gets the focus, so tests start with the pages
 * ready. Keys are sent to the page box, and the results are read from the viewer, the status label
 * and a scroller looking at the same viewer. Two tests stand outside the fixture because they need
 * their own setup: one runs through the host's languages, the other attaches a query that fails.
 */
#include "db/query.h"
#include "forms/num_edit.h"
#include "forms/page_scroller.h"
#include "forms/preview.h"
#include "forms/report/report.h"
#include "forms/report/report_output.h"
#include "host/erro.h"
#include "platform/exception_guard.h"
#include "support/bound_data_module.h"
#include "support/dialog_recorder.h"
#include "support/pdf_text.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsView>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Six pages of numbered rows.
report::Report numberedRows(db::Query &rows)
{
    report::Report result;
    result.title = QStringLiteral("Linhas");
    result.margins = QMarginsF(6.35, 6.35, 6.35, 19.05);
    // The report keeps only a pointer, so the query must outlive the report and any preview it is
    // attached to.
    result.data = &rows;
    result.header.height = 10;
    result.header.elements = {report::text(QRectF(0, 0, 197, 8), result.title, report::font(14, true))};
    // The 300 rows of the fixture make six pages only while 50 to 59 rows fit on a page. Changing
    // this height, the margins or the other bands can shift the page numbers that the tests
    // expect.
    result.detail.height = 5;
    result.detail.elements = {report::field(QRectF(0, 0, 50, 5), QStringLiteral("n"), report::font(9))};
    result.footer.height = 6;
    result.footer.elements = {
        report::systemText(QRectF(150, 0, 47, 5), report::Content::PageOfTotal, report::font(8))};
    return result;
}

class Preview : public ::testing::Test {
protected:
    // Runs once, before the first fixture object and its preview are built.
    static void SetUpTestSuite() { testsupport::withoutPrintServer(); }

    void SetUp() override
    {
        rows.addLine(QStringLiteral("select n from generate_series(1, 300) n"));
        preview.AttachReport(definition);
        // Attaching alone must not run the report; that waits for the focus which showing the
        // window gives to the page box.
        EXPECT_FALSE(preview.Executed);
        preview.show();
        QApplication::setActiveWindow(&preview);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
        ASSERT_TRUE(preview.NumEdit1->hasFocus());
    }

    int page() const { return preview.ppViewer1->currentPage(); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sent to the page box whatever the key, so the paging, closing and printing keys are
        // proved to work from where the operator types.
        QTest::keyClick(preview.NumEdit1, Qt::Key(key), modifiers);
    }

    // The order of these members matters. The definition is built from rows and the scroller from
    // the preview's viewer, so each must come after what it uses; destruction runs in reverse, so
    // the preview goes before the definition and query it was given.
    BoundDataModule dataModule;
    db::Query rows;
    report::Report definition = numberedRows(rows);
    TF_Preview preview;
    PageScroller scroller{*preview.ppViewer1};
};

TEST_F(Preview, GeneratesWhenThePageBoxFirstGetsTheFocus)
{
    EXPECT_TRUE(preview.Executed);
    EXPECT_EQ(preview.ppViewer1->pageCount(), 6);
    EXPECT_EQ(preview.ppViewer1->zoomMode(), QPrintPreviewWidget::FitToWidth);
    EXPECT_EQ(preview.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
    EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Página 1 de 6"));
    EXPECT_EQ(preview.NumEdit1->text(), QStringLiteral("1"));
    EXPECT_TRUE(preview.isMaximized());
}

TEST_F(Preview, TypedPageIsShownOutOfRangeGoesToTheNearest)
{
    // Past the end, 99 goes to page 6, and 0 goes to page 1. The box is then rewritten with the
    // page really shown, so its value is compared as well.
    const struct {
        const char *typed;
        int page;
    } cases[] = {{"5", 5}, {"99", 6}, {"0", 1}, {"3", 3}};
    for (const auto &c : cases) {
        preview.NumEdit1->selectAll();
        QTest::keyClicks(preview.NumEdit1, QString::fromLatin1(c.typed));
        key(Qt::Key_Return);
        EXPECT_EQ(page(), c.page) << c.typed;
        EXPECT_EQ(preview.NumEdit1->Value(), c.page);
        EXPECT_TRUE(scroller.atPageTop());
    }
}

TEST_F(Preview, PageKeysScrollInsideThePageThenTurnIt)
{
    // Page width on the offscreen screen: a page is taller than the view.
    ASSERT_FALSE(scroller.atPageBottom());
    int presses = 0;
    // The limit of 50 presses ends the loop if paging never leaves page 1. More than one press
    // must be needed, which shows that the key first scrolled inside the page.
    while (page() == 1 && presses < 50) {
        key(Qt::Key_PageDown);
        ++presses;
    }
    EXPECT_GT(presses, 1);
    EXPECT_EQ(page(), 2);
    EXPECT_TRUE(scroller.atPageTop());
    EXPECT_NEAR(scroller.currentPageArea().top(), 0, 1);
    EXPECT_EQ(preview.NumEdit1->Value(), 2);

    // Going back from the top of page 2 lands at the bottom of page 1, so reading backwards skips
    // nothing.
    key(Qt::Key_PageUp);
    EXPECT_EQ(page(), 1);
    EXPECT_TRUE(scroller.atPageBottom());
    EXPECT_FALSE(scroller.atPageTop());

    key(Qt::Key_Home);
    EXPECT_EQ(page(), 1);
    EXPECT_TRUE(scroller.atPageTop());
    key(Qt::Key_End);
    EXPECT_TRUE(scroller.atPageBottom());
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(page(), 6);
    // Pressed twice because a press may only scroll inside the last page; neither may lead past
    // page 6.
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    EXPECT_EQ(page(), 6);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(page(), 1);
    key(Qt::Key_PageUp);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Página 1 de 6"));
}

TEST_F(Preview, PageButtons)
{
    // The cases form a chain, each starting on the page the one before left: 1 to 6, back to 5, to
    // 1, then on to 2. Reordering them changes the expected pages.
    const struct {
        QToolButton *button;
        const char *hint;
        int page;
    } cases[] = {{preview.SpeedButton6, "Última página", 6},
                 {preview.SpeedButton4, "Página anterior", 5},
                 {preview.SpeedButton3, "Primeira página", 1},
                 {preview.SpeedButton5, "Próxima página", 2}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.button->toolTip(), QString::fromUtf8(c.hint));
        c.button->click();
        EXPECT_EQ(page(), c.page) << c.hint;
        EXPECT_EQ(preview.NumEdit1->Value(), c.page);
    }
}

TEST_F(Preview, ZoomList)
{
    const struct {
        const char *item;
        QPrintPreviewWidget::ZoomMode mode;
        double factor;  // custom zoom only
    } cases[] = {{"Página Inteira", QPrintPreviewWidget::FitInView, 0},
                 {"Tamanho Normal", QPrintPreviewWidget::CustomZoom, 1.0},
                 {"10%", QPrintPreviewWidget::CustomZoom, 0.10},
                 {"25%", QPrintPreviewWidget::CustomZoom, 0.25},
                 {"50%", QPrintPreviewWidget::CustomZoom, 0.50},
                 {"75%", QPrintPreviewWidget::CustomZoom, 0.75},
                 {"100%", QPrintPreviewWidget::CustomZoom, 1.0},
                 {"150%", QPrintPreviewWidget::CustomZoom, 1.5},
                 {"Largura da Página", QPrintPreviewWidget::FitToWidth, 0}};
    ASSERT_EQ(preview.AdrockComboBox1->count(), 9);
    for (const auto &c : cases) {
        const QString item = QString::fromUtf8(c.item);
        // The focus is put on the list first, so that the last check of the pass proves that
        // choosing an item hands it back to the page box.
        preview.AdrockComboBox1->setFocus();
        preview.AdrockComboBox1->setCurrentText(item);
        // On a list that is not editable, setCurrentText ignores a text it does not hold, so a
        // missing or misspelt item is caught here.
        ASSERT_EQ(preview.AdrockComboBox1->currentText(), item);
        EXPECT_EQ(preview.ppViewer1->zoomMode(), c.mode) << c.item;
        if (c.mode == QPrintPreviewWidget::CustomZoom) {
            EXPECT_NEAR(preview.ppViewer1->zoomFactor(), c.factor, 1e-6) << c.item;
        }
        EXPECT_TRUE(preview.NumEdit1->hasFocus()) << c.item;
    }
}

// Ctrl+Z in the page box is "Zoom", not the box's undo.
TEST_F(Preview, CtrlZInThePageBoxGoesToTheZoomList)
{
    preview.NumEdit1->setFocus();
    ASSERT_TRUE(preview.NumEdit1->hasFocus());
    // No Enter follows, so the 4 is still unconfirmed typing over the 1. An undo in the box would
    // take it away, which the final text check would show.
    QTest::keyClicks(preview.NumEdit1, QStringLiteral("4"));
    QTest::keyClick(preview.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(preview.AdrockComboBox1->hasFocus());
    EXPECT_EQ(preview.NumEdit1->text(), QStringLiteral("4"));
}

TEST_F(Preview, PrintingWithoutPrinterTellsTheOperator)
{
    // Must exist before the key press to catch the warning that it brings up.
    DialogRecorder recorder;
    QTest::keyClick(preview.NumEdit1, Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(recorder.dialogs.size(), 1);
    EXPECT_EQ(recorder.dialogs[0].kind, QStringLiteral("warning"));
    EXPECT_TRUE(recorder.dialogs[0].text.startsWith(QStringLiteral("Não há impressora instalada")));
    EXPECT_EQ(preview.ppViewer1->pageCount(), 6);
}

TEST_F(Preview, OpensAtTheTopOfTheFirstPageAlsoAfterTheWindowIsResized)
{
    EXPECT_EQ(page(), 1);
    EXPECT_TRUE(scroller.atPageTop());
    EXPECT_GE(scroller.currentPageArea().top(), -1);

    // A window manager gives the window its size after it is shown; the
    // viewer refits the page width to it.
    const qreal zoom = preview.ppViewer1->zoomFactor();
    // The preview opens maximized, so it goes back to a normal window before it is given a size of
    // its own.
    preview.showNormal();
    preview.resize(1366, 768);
    // Handling the resize can queue further events, so the queue is run a second time.
    QApplication::processEvents();
    QApplication::processEvents();
    // Proves that the page width was really refitted; with an unchanged zoom the position checks
    // below would show nothing.
    ASSERT_NE(preview.ppViewer1->zoomFactor(), zoom);
    EXPECT_EQ(page(), 1);
    EXPECT_TRUE(scroller.atPageTop());
    EXPECT_GE(scroller.currentPageArea().top(), -1);
}

// The preview's own texts and the report's captions follow the host's
// language; Portuguese is the system's own text.
TEST(PreviewLanguage, ToolBarStatusAndReportCaptionsInTheHostsLanguage)
{
    testsupport::withoutPrintServer();
    const struct {
        int idioma;
        const char *imprime, *menuImprime, *status, *legenda;
    } casos[] = {
        {1, "&Imprime", "Imprime", "Página 1 de 1", "Descrição do Erro"},
        {2, "&Imprimir", "Imprimir", "Página 1 de 1", "Descripción del Error"},
        {3, "&Print", "Print", "Page 1 of 1", "Error Description"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.idioma);
        BoundDataModule dataModule;
        ASSERT_TRUE(dataModule.usarTraducaoDemo());
        // Set before the preview is built and the report generated, so that both take their texts
        // in this language.
        dataModule.module().setActiveLanguage(caso.idioma);

        db::Query rows;
        rows.addLine(QStringLiteral("select n from generate_series(1, 3) n"));
        report::Report definition = numberedRows(rows);
        // A caption written in Portuguese in the definition; the PDF must hold it in the active
        // language.
        definition.header.elements.append(
            report::text(QRectF(0, 0, 100, 8), QStringLiteral("Descrição do Erro"), report::font(9, true)));
        TF_Preview preview;
        preview.AttachReport(definition);
        preview.show();
        QApplication::setActiveWindow(&preview);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
        EXPECT_EQ(preview.B_Imprime->text(), QString::fromUtf8(caso.imprime));
        EXPECT_EQ(preview.Imprime1->text(), QString::fromUtf8(caso.menuImprime));
        EXPECT_EQ(preview.L_Status->text(), QString::fromUtf8(caso.status));

        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("relatorio.pdf"));
        // Writes the PDF straight from the definition, without the preview, so the captions have
        // to be translated on this path too. Its footer carries the same page count text as the
        // status label, hence the one expected value for both.
        ASSERT_TRUE(report::writePdf(definition, file));
        const QString text = testsupport::pdfText(file);
        EXPECT_TRUE(text.contains(QString::fromUtf8(caso.legenda))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QString::fromUtf8(caso.status))) << qPrintable(text);
        // The other tests here compare with Portuguese texts, so no pass ends in another language.
        dataModule.module().setActiveLanguage(TDataModule_Library::Portuguese);
    }
}

TEST_F(Preview, EscCloses)
{
    key(Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
}

TEST(PreviewQueryFailure, ShowsTheDatabaseMessageThroughTheErrorDialog)
{
    BoundDataModule dataModule;
    DialogRecorder recorder;
    TF_Erro erro;
    // The query fails while the window is handling its focus event, where no caller in the test
    // could catch it. The handler passes the exception to the error dialog instead. It holds a
    // reference to erro, so it is cleared before erro goes out of scope.
    platform::setExceptionHandler([&](const std::exception &e) { erro.Translate(nullptr, e); });
    db::Query broken;
    broken.addLine(QStringLiteral("select n from tabela_que_nao_existe"));
    const report::Report definition = numberedRows(broken);
    TF_Preview preview;
    preview.AttachReport(definition);
    preview.show();
    QApplication::setActiveWindow(&preview);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    platform::clearExceptionHandler();

    // Exactly one dialog, so the failure is not reported again by later events; the preview then
    // stays open with no pages.
    ASSERT_EQ(recorder.dialogs.size(), 1);
    EXPECT_EQ(recorder.dialogs[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(recorder.dialogs[0].text.contains(QStringLiteral("tabela_que_nao_existe")))
        << recorder.dialogs[0].text.toStdString();
    EXPECT_EQ(preview.ppViewer1->pageCount(), 0);
}

} // namespace
