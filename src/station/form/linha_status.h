#pragma once

#include <QLineEdit>

// The station's large read-only status line. Its font is the design's size
// whenever the text fits; a text too long for the line (a long status, a
// translation, a narrow screen) gets the largest smaller size that shows it
// whole, since the end of a status is what the operator needs to read.
class TLinhaStatus : public QLineEdit {
    Q_OBJECT
public:
    // At most `largura` wide, the design's width.
    TLinhaStatus(const QString &texto, int pixelsFonte, int largura, QWidget *parent = nullptr);

    // The width the text is drawn in, inside the frame and the line's margins.
    int larguraDoTexto() const;
    // The line asks for its full width whatever the font, so a font change
    // never moves the layout around it.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ajustarFonte();

    int m_pixelsFonte;
    int m_largura;
};
