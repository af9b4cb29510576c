#pragma once

#include "station/box/arredondamento.h"

// The tares of one box, read once by CalcularTaras: the box record, the
// pre-label and the label all take them from here.
struct TTarasCaixa {
    // The outer packaging (the box) and the packaging tare of the order item.
    double embalagemExterna = 0;
    double embalagem = 0;
    // A plastic liner is weighed with the box: its weight, and the outer
    // packaging that goes back into the label's tare.
    double forro = 0;
    double agregada = 0;
    // The packaging tare, net of the liner's discount.
    double base = 0;
    // A carcass hangs on a trolley and, on some lines, a hook.
    double carretilha = 0;
    double gancheira = 0;
    // What comes off the scale's weight: base, trolley and hook.
    double total = 0;

    // The label's packaging tare: the base without the liner and with the
    // outer packaging, each step to the gram.
    double etiqueta() const
    {
        const double semForro = ArredondarGrama(ArredondarGrama(base) - ArredondarGrama(forro));
        return ArredondarGrama(semForro + ArredondarGrama(agregada));
    }
};
