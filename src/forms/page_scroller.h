#pragma once

#include <QRectF>

class QGraphicsView;
class QPrintPreviewWidget;

// Moves a print preview's view the way a one-page viewer does: scrolling
// stops at the edges of the current page, and going to a page shows it from
// its top or from its bottom.
class PageScroller {
public:
    explicit PageScroller(QPrintPreviewWidget &viewer);

    bool atPageTop() const;
    bool atPageBottom() const;
    // Scroll-bar steps; vertical scrolling does not leave the current page.
    void scroll(int horizontalSteps, int verticalSteps);
    void toPageTop();
    void toPageBottom();
    // Pages out of range go to the nearest existing page.
    void showPageFromTop(int page);
    void showPageFromBottom(int page);

    // The current page (with the gap around it) in viewport coordinates.
    QRectF currentPageArea() const;

private:
    QGraphicsView *view() const;
    void scrollVertically(double pixels);

    QPrintPreviewWidget &m_viewer;
};
