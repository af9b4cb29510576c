/*
 * Turns a report into pages in three passes: it reads the rows as text, measures them and shares
 * them out over pages, then paints. Measuring everything first makes the page total known before
 * the first footer is drawn. BandPainter serves both later passes with the same painter, so a text
 * is measured with the font and resolution it is painted with.
 */
#include "forms/report/report_renderer.h"

#include "db/query.h"
#include "forms/field_text.h"
#include "platform/control_text.h"
#include "platform/format_settings.h"

#include <QDateTime>
#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace report {

namespace {

using Row = QHash<QString, QString>;

// A null query gives no rows, and a closed one is opened here and stays open. Column names become
// upper-case keys to match the lookup in textOf(). The cursor ends on the first record, wherever
// it stood before.
QList<Row> readRows(db::Query *query)
{
    QList<Row> rows;
    if (!query)
        return rows;
    if (!query->isActive())
        query->open();
    const QStringList names = query->fieldNames();
    for (query->first(); !query->eof(); query->next()) {
        Row row;
        for (const QString &name : names)
            row.insert(name.toUpper(), FieldText(query->fieldByName(name).asVariant()));
        rows.append(row);
    }
    query->first();
    return rows;
}

struct PageInfo {
    int number;
    int total;
    QString printed;
};

// The row is an index into the list from readRows(), so that list must stay unchanged until
// painting is done. Top and height are in device pixels.
struct PlacedRow {
    int row;
    double top;
    double height;
};

// Paints bands on one device; everything in device pixels from here on.
class BandPainter {
public:
    BandPainter(QPainter &painter, double pixelsPerMm) : m_painter(painter), m_scale(pixelsPerMm) {}

    double bandHeight(const Band &band) const { return band.height * m_scale; }

    // A detail row is as tall as its band or its longest wrapped text.
    double rowHeight(const Band &band, const Row &row) const
    {
        double height = bandHeight(band);
        for (const Element &element : band.elements) {
            if (element.kind != Element::Kind::Text || !element.wordWrap)
                continue;
            const QRectF area = scaled(element.rect, 0);
            m_painter.setFont(element.font);
            // The area is practically endless downwards, so only its width decides where lines
            // break and the result holds the full height of the text.
            const QRectF needed = m_painter.boundingRect(QRectF(0, 0, area.width(), 1e7),
                                                         int(element.alignment) | Qt::TextWordWrap,
                                                         textOf(element, &row, PageInfo{}));
            // The text's own offset counts too: in a 5 mm band, a text that starts at 1 mm and
            // needs 12 mm makes the row 13 mm tall.
            height = std::max(height, area.top() + needed.height());
        }
        return height;
    }

    void paint(const Band &band, double top, double height, const Row *row, const PageInfo &page) const
    {
        for (const Element &element : band.elements) {
            QRectF area = scaled(element.rect, top);
            // Taking the larger value means an element is lengthened but never cut: in a row grown
            // from 5 to 13 mm, a 5 mm stretched frame at the top becomes 13 mm high.
            if (element.stretch || element.wordWrap)
                area.setBottom(std::max(area.bottom(), top + height));
            switch (element.kind) {
            case Element::Kind::Text:
                m_painter.setFont(element.font);
                m_painter.drawText(area, int(element.alignment) | (element.wordWrap ? Qt::TextWordWrap : 0),
                                   textOf(element, row, page));
                break;
            case Element::Kind::Line:
                m_painter.setPen(pen());
                if (element.rect.width() == 0)
                    m_painter.drawLine(area.topLeft(), area.bottomLeft());
                else
                    m_painter.drawLine(area.topLeft(), area.topRight());
                break;
            case Element::Kind::Frame:
                m_painter.setPen(pen());
                m_painter.setBrush(Qt::NoBrush);
                m_painter.drawRect(area);
                break;
            case Element::Kind::Image:
                // The picture keeps its proportions and sits in the upper left corner: 200 x 100
                // pixels in a 40 x 40 mm area are drawn 40 x 20 mm.
                if (!element.image.isNull())
                    m_painter.drawImage(QRectF(area.topLeft(), QSizeF(element.image.size())
                                                                   .scaled(area.size(), Qt::KeepAspectRatio)),
                                        element.image);
                break;
            }
        }
        m_painter.setPen(Qt::black);
    }

private:
    QRectF scaled(const QRectF &rect, double top) const
    {
        return QRectF(rect.x() * m_scale, top + rect.y() * m_scale, rect.width() * m_scale,
                      rect.height() * m_scale);
    }

    QPen pen() const { return QPen(Qt::black, 0.2 * m_scale); }

    static QString textOf(const Element &element, const Row *row, const PageInfo &page)
    {
        switch (element.content) {
        // Fixed texts are captions: in the operator's language.
        case Content::Text: return platform::controlText(element.text);
        // Header and footer are painted without a row, so a field placed there comes out blank, as
        // does a column the query does not have.
        case Content::Field: return row ? row->value(element.text.toUpper()) : QString();
        case Content::PageNumber: return QString::number(page.number);
        case Content::PageOfTotal:
            return platform::controlText(QStringLiteral("Página %1 de %2")).arg(page.number).arg(page.total);
        case Content::PrintDateTime: return page.printed;
        }
        return QString();
    }

    QPainter &m_painter;
    double m_scale;
};

} // namespace

bool render(const Report &report, QPagedPaintDevice &device)
{
    const QList<Row> rows = readRows(report.data);
    // The layout has to be set before begin(), since it decides the size of the first page.
    report.applyPageLayout(device);

    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double dpi = device.logicalDpiY();
    const BandPainter bands(painter, dpi / 25.4);
    const double pageHeight = device.pageLayout().paintRectPixels(int(dpi)).height();
    const double headerHeight = bands.bandHeight(report.header);
    const double footerTop = pageHeight - bands.bandHeight(report.footer);

    // Rows that do not fit above the footer start a new page; a page takes at
    // least one row, however tall.
    QList<QList<PlacedRow>> pages(1);
    // The list starts with one empty page, so a report without rows still prints its header and
    // footer.
    double top = headerHeight;
    for (int i = 0; i < rows.size(); ++i) {
        const double height = bands.rowHeight(report.detail, rows.at(i));
        // With a 20 mm header, the footer at 260 mm and 8 mm rows, row 30 ends exactly at 260 and
        // stays; row 31 opens a new page. Without the isEmpty() test, a first row too tall for the
        // page would leave an empty page before it.
        if (top + height > footerTop && !pages.last().isEmpty()) {
            pages.append(QList<PlacedRow>());
            top = headerHeight;
        }
        pages.last().append({i, top, height});
        top += height;
    }

    // Taken once, so all pages carry the same time.
    const QDateTime now = QDateTime::currentDateTime();
    const QString printed = now.toString(platform::shortDateFormat() + QStringLiteral(" hh:mm:ss"));
    for (int p = 0; p < pages.size(); ++p) {
        // begin() has already started the first page; a call for it as well would put out a blank
        // sheet.
        if (p > 0)
            device.newPage();
        const PageInfo page{p + 1, int(pages.size()), printed};
        bands.paint(report.header, 0, headerHeight, nullptr, page);
        for (const PlacedRow &placed : pages.at(p))
            bands.paint(report.detail, placed.top, placed.height, &rows.at(placed.row), page);
        bands.paint(report.footer, footerTop, pageHeight - footerTop, nullptr, page);
    }
    return painter.end();
}

} // namespace report
