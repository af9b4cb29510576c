#pragma once

#include "labels/etiqueta.h"

#include <QString>

class TThreadLeitura;

// The label request of a recorded box: n labels for box number b, filled from
// the box's order, product, weights and dates. Throws when the request cannot
// be filled (a box without any validity).
TEtiqueta PedidoEtiquetaCaixa(TThreadLeitura &thread, int n, const QString &b);
