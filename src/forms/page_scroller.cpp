#include "forms/page_scroller.h"

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {
// Rounding of the view transform may leave a page edge a pixel off.
constexpr double edgeTolerance = 1.0;
} // namespace

PageScroller::PageScroller(QPrintPreviewWidget &viewer) : m_viewer(viewer) {}

QGraphicsView *PageScroller::view() const
{
    return m_viewer.findChild<QGraphicsView *>();
}

QRectF PageScroller::currentPageArea() const
{
    QGraphicsView *graphics = view();
    if (!graphics || !graphics->scene() || m_viewer.pageCount() == 0)
        return QRectF();
    // The scene holds one item per page, stacked from the first page down.
    QList<QGraphicsItem *> pages = graphics->scene()->items();
    if (pages.size() < m_viewer.currentPage())
        return QRectF();
    std::sort(pages.begin(), pages.end(), [](const QGraphicsItem *a, const QGraphicsItem *b) {
        return a->sceneBoundingRect().top() < b->sceneBoundingRect().top();
    });
    return graphics->viewportTransform().mapRect(pages.at(m_viewer.currentPage() - 1)->sceneBoundingRect());
}

bool PageScroller::atPageTop() const
{
    const QScrollBar *bar = view()->verticalScrollBar();
    return bar->value() == bar->minimum() || currentPageArea().top() >= -edgeTolerance;
}

bool PageScroller::atPageBottom() const
{
    const QScrollBar *bar = view()->verticalScrollBar();
    return bar->value() == bar->maximum() ||
           currentPageArea().bottom() <= view()->viewport()->height() + edgeTolerance;
}

void PageScroller::scrollVertically(double pixels)
{
    QScrollBar *bar = view()->verticalScrollBar();
    bar->setValue(bar->value() + int(std::lround(pixels)));
}

void PageScroller::scroll(int horizontalSteps, int verticalSteps)
{
    QScrollBar *horizontal = view()->horizontalScrollBar();
    horizontal->setValue(horizontal->value() + horizontalSteps * horizontal->singleStep());
    if (verticalSteps == 0)
        return;
    const QRectF page = currentPageArea();
    double pixels = verticalSteps * view()->verticalScrollBar()->singleStep();
    if (pixels > 0)
        pixels = std::min(pixels, std::max(0.0, page.bottom() - view()->viewport()->height()));
    else
        pixels = std::max(pixels, std::min(0.0, page.top()));
    scrollVertically(pixels);
}

void PageScroller::toPageTop()
{
    scrollVertically(std::min(0.0, currentPageArea().top()));
}

void PageScroller::toPageBottom()
{
    scrollVertically(std::max(0.0, currentPageArea().bottom() - view()->viewport()->height()));
}

void PageScroller::showPageFromTop(int page)
{
    if (m_viewer.pageCount() == 0)
        return;
    m_viewer.setCurrentPage(std::clamp(page, 1, m_viewer.pageCount()));
    toPageTop();
}

void PageScroller::showPageFromBottom(int page)
{
    if (m_viewer.pageCount() == 0)
        return;
    m_viewer.setCurrentPage(std::clamp(page, 1, m_viewer.pageCount()));
    toPageBottom();
}
