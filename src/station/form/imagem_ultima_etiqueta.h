#pragma once

#include <QByteArray>
#include <QFrame>
#include <QImage>

// The picture of the last label that went to a printer, beside the grid.
// Drawing a label costs more than a box's statements, so it is drawn when
// the picture is painted: only while an operator can see it (not while the
// form is minimised or hidden), once for a burst of labels, and after the
// boxes' replies, which never wait on it.
class TImagemUltimaEtiqueta : public QFrame {
public:
    explicit TImagemUltimaEtiqueta(QWidget *parent = nullptr);

    void mostrar(const QByteArray &etiqueta);
    // What the operator sees, at the frame's width; null until drawn.
    QImage imagem() const { return m_imagem; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void desenharPendente();

    QByteArray m_pendente;
    QImage m_imagem;
};
