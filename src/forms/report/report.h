#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QRectF>
#include <QString>

class QPagedPaintDevice;

namespace db {
class Query;
}

// A banded report: page header, one detail row per record of a query, page
// footer. Positions and sizes are in millimetres inside the page margins.
namespace report {

// What a text element shows.
enum class Content {
    Text,          // the element's text
    Field,         // the column named by the element's text, of the current row
    PageNumber,    // "3"
    PageOfTotal,   // "Página 3 de 7"
    PrintDateTime  // date and time the report was generated
};

struct Element {
    enum class Kind { Text, Line, Frame, Image };
    Kind kind = Kind::Text;
    QRectF rect;
    Content content = Content::Text;
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Texts: wrap at the element's width and let the detail row grow.
    bool wordWrap = false;
    // Lines and frames: reach down to the bottom of a grown detail row.
    bool stretch = false;
    QImage image;
};

struct Band {
    double height = 0;
    QList<Element> elements;
};

struct Report {
    QString title;  // document name in the print queue
    QPageSize pageSize{QPageSize::A4};
    QMarginsF margins;
    Band header;
    Band detail;
    Band footer;
    db::Query *data = nullptr;  // opened when not active yet

    void applyPageLayout(QPagedPaintDevice &device) const;
};

QFont font(double points, bool bold = false);
Element text(const QRectF &rect, const QString &text, const QFont &font,
             Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
Element field(const QRectF &rect, const QString &name, const QFont &font,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// A column shown on as many lines as its text needs.
Element wrappedField(const QRectF &rect, const QString &name, const QFont &font,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
Element systemText(const QRectF &rect, Content content, const QFont &font,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// A horizontal rule along the top of the rectangle, or a vertical one when it has no width.
Element line(const QRectF &rect, bool stretch = false);
Element frame(const QRectF &rect, bool stretch = false);
Element image(const QRectF &rect, const QImage &picture);

} // namespace report
