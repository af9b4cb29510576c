#pragma once

#include <QSize>
#include <functional>

class QPainter;

// One field of a label drawn upright in its own coordinates, (0,0) at its
// upper-left corner and in printer dots; the label turns and places it.
struct TElementoZPL {
    QSize tamanho;
    std::function<void(QPainter &)> desenhar;
};
