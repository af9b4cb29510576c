#include "station/form/linha_status.h"

#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// Below this the status would no longer read from a step away; a text that
// still does not fit is cut as any line edit cuts it.
constexpr int menorFonte = 12;
// QLineEdit keeps this margin between its contents rectangle and the text.
constexpr int margemInterna = 2;

} // namespace

TLinhaStatus::TLinhaStatus(const QString &texto, int pixelsFonte, int largura, QWidget *parent)
    : QLineEdit(texto, parent), m_pixelsFonte(pixelsFonte), m_largura(largura)
{
    setReadOnly(true);
    setMaximumWidth(largura);
    connect(this, &QLineEdit::textChanged, this, &TLinhaStatus::ajustarFonte);
    ajustarFonte();
}

int TLinhaStatus::larguraDoTexto() const
{
    QStyleOptionFrame opcao;
    initStyleOption(&opcao);
    const QRect conteudo = style()->subElementRect(QStyle::SE_LineEditContents, &opcao, this);
    const QMargins margens = textMargins();
    return conteudo.width() - margens.left() - margens.right() - 2 * margemInterna;
}

QSize TLinhaStatus::sizeHint() const
{
    return QSize(m_largura, QLineEdit::sizeHint().height());
}

void TLinhaStatus::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    ajustarFonte();
}

void TLinhaStatus::ajustarFonte()
{
    QFont fonte = font();
    const int largura = larguraDoTexto();
    int pixels = m_pixelsFonte;
    for (; pixels > menorFonte; --pixels) {
        fonte.setPixelSize(pixels);
        if (QFontMetrics(fonte).horizontalAdvance(text()) <= largura)
            break;
    }
    fonte.setPixelSize(pixels);
    if (fonte != font())
        setFont(fonte);
    // A text that fits shows from its start.
    setCursorPosition(0);
}
