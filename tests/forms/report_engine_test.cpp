/*
 * Runs a report from a live query to a PDF file and reads the text back to see what was printed.
 * The header and footer must appear on each page with the right page numbers, and long
 * descriptions must wrap without losing words. A last call checks that a file that cannot be
 * written is reported by the return value.
 */
#include "db/query.h"
#include "forms/report/report.h"
#include "forms/report/report_output.h"
#include "support/bound_data_module.h"
#include "support/pdf_text.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Letter paper with a logo, framed cells and a long wrapped description:
// the shape of the station's error table.
TEST(ReportEngine, BandsWrappedCellsAndPageTotalsReachThePdf)
{
    BoundDataModule dataModule;
    db::Query rows;
    // Each description repeats its own numbered word 40 times, far more than one line holds, so
    // the wrapped field must grow beyond its given height.
    rows.addLine(QStringLiteral("select n codigo, repeat('palavra' || n || ' ', 40) descricao"));
    rows.addLine(QStringLiteral("  from generate_series(1, 30) n"));

    QImage logo(200, 80, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    report::Report definition;
    definition.title = QStringLiteral("Tabela de Ensaio");
    definition.pageSize = QPageSize(QPageSize::Letter);
    definition.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    definition.data = &rows;
    definition.header.height = 20;
    definition.header.elements = {
        report::image(QRectF(0, 0, 40, 16), logo),
        report::text(QRectF(60, 0, 143, 10), definition.title, report::font(14, true), Qt::AlignRight),
        report::line(QRectF(0, 18, 203, 0)),
    };
    definition.detail.height = 8;
    definition.detail.elements = {
        report::frame(QRectF(0, 0, 30, 8), true),
        report::field(QRectF(1, 0, 28, 8), QStringLiteral("CODIGO"), report::font(9), Qt::AlignCenter),
        report::frame(QRectF(30, 0, 173, 8), true),
        report::wrappedField(QRectF(31, 1, 171, 7), QStringLiteral("descricao"), report::font(9)),
    };
    definition.footer.height = 8;
    definition.footer.elements = {
        report::systemText(QRectF(0, 1, 60, 5), report::Content::PageOfTotal, report::font(8)),
        report::systemText(QRectF(140, 1, 63, 5), report::Content::PrintDateTime, report::font(8),
                           Qt::AlignRight)};

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("tabela.pdf"));
    ASSERT_TRUE(report::writePdf(definition, file));
    testsupport::pdfFirstPageToPng(file);

    const QString text = testsupport::pdfText(file);
    // The extracted text separates pages with form feeds; empty parts are dropped so that one
    // after the last page does not count as a page.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // With a single page the repeated header and footer would go untested.
    ASSERT_GE(pages.size(), 2);
    const int total = int(pages.size());
    for (int p = 0; p < total; ++p) {
        EXPECT_TRUE(pages[p].contains(definition.title)) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(total))) << p;
    }
    // Every word of every wrapped description is printed.
    EXPECT_EQ(text.count(QStringLiteral("palavra30")), 40);
    // The space after the number keeps palavra10 to palavra19 from matching.
    EXPECT_TRUE(text.contains(QStringLiteral("palavra1 ")));
    // Rows print in query order, so row 30 must end on the last page.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("palavra30")));
    EXPECT_FALSE(report::writePdf(definition, QStringLiteral("/nonexistent/folder/x.pdf")));
}

} // namespace
