#include "station/form/imagem_ultima_etiqueta.h"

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
    if (m_imagem.isNull())
        return;
    QPainter pintor(this);
    const QRect area = contentsRect();
    pintor.drawImage(QPoint(area.left() + (area.width() - m_imagem.width()) / 2, area.top()), m_imagem);
}
