/*
 * Builds the pieces of a report as plain values, which the renderer later measures and paints. The
 * more special builders start from a simpler one and change only what differs: wrappedField() from
 * field(), field() from text(), frame() from line().
 */
#include "forms/report/report.h"

#include <QPageLayout>
#include <QPagedPaintDevice>

namespace report {

void Report::applyPageLayout(QPagedPaintDevice &device) const
{
    device.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, margins, QPageLayout::Millimeter));
}

QFont font(double points, bool bold)
{
    QFont result(QStringLiteral("DejaVu Sans"));
    // A size in points follows the resolution of the painting device by itself, so it does not
    // pass through the renderer's millimetre scale. Qt requires it to be above 0.
    result.setPointSizeF(points);
    result.setBold(bold);
    return result;
}

Element text(const QRectF &rect, const QString &text, const QFont &font, Qt::Alignment alignment)
{
    Element element;
    element.rect = rect;
    element.text = text;
    element.font = font;
    element.alignment = alignment;
    return element;
}

// The column name travels in the element's text. The renderer upper-cases it for the lookup, so
// "nome" and "NOME" find the same column.
Element field(const QRectF &rect, const QString &name, const QFont &font, Qt::Alignment alignment)
{
    Element element = text(rect, name, font, alignment);
    element.content = Content::Field;
    return element;
}

Element wrappedField(const QRectF &rect, const QString &name, const QFont &font, Qt::Alignment alignment)
{
    Element element = field(rect, name, font, alignment);
    element.wordWrap = true;
    return element;
}

Element systemText(const QRectF &rect, Content content, const QFont &font, Qt::Alignment alignment)
{
    Element element = text(rect, QString(), font, alignment);
    element.content = content;
    return element;
}

Element line(const QRectF &rect, bool stretch)
{
    Element element;
    element.kind = Element::Kind::Line;
    element.rect = rect;
    element.stretch = stretch;
    return element;
}

Element frame(const QRectF &rect, bool stretch)
{
    Element element = line(rect, stretch);
    element.kind = Element::Kind::Frame;
    return element;
}

Element image(const QRectF &rect, const QImage &picture)
{
    Element element;
    element.kind = Element::Kind::Image;
    element.rect = rect;
    element.image = picture;
    return element;
}

} // namespace report
