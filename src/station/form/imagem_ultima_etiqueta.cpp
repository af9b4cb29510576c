#include "station/form/imagem_ultima_etiqueta.h"

#include "host/texto_controle.h"
#include "labels/visualizacao/renderizacao_zpl.h"
#include "platform/step_trace.h"

#include <QPainter>

TImagemUltimaEtiqueta::TImagemUltimaEtiqueta(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
}

void TImagemUltimaEtiqueta::mostrar(const QByteArray &etiqueta)
{
    if (etiqueta.isEmpty())
        return;
    m_pendente = etiqueta;
    update();
}

void TImagemUltimaEtiqueta::desenharPendente()
{
    if (m_pendente.isEmpty())
        return;
    platform::traceStep("imagem");
    const QList<TEtiquetaRenderizada> etiquetas = RenderizarEtiquetasZPL(m_pendente);
    m_pendente.clear();
    if (!etiquetas.isEmpty()) {
        m_imagem = etiquetas.last().imagem.convertToFormat(QImage::Format_RGB32)
                       .scaledToWidth(contentsRect().width(), Qt::SmoothTransformation);
    }
    platform::traceStep("imagem_fim");
}

void TImagemUltimaEtiqueta::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    desenharPendente();
    QPainter pintor(this);
    if (m_imagem.isNull()) {
        // The picture is of what this station printed since it opened.
        pintor.setPen(palette().color(QPalette::PlaceholderText));
        pintor.drawText(contentsRect().adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                        TextoControle(QStringLiteral("Nenhuma etiqueta impressa desde a abertura da estação")));
        return;
    }
    const QRect area = contentsRect();
    pintor.drawImage(QPoint(area.left() + (area.width() - m_imagem.width()) / 2, area.top()), m_imagem);
}
