#pragma once

#include "labels/etiqueta.h"

#include <optional>

// The label a box was meant to get, kept when its first print fails, so that
// a second copy carries the same values (weights, tare, dates, box number,
// lot) as the first label would have, whatever the order or the packaging
// say by then. Only the values a layout reads are kept.
void GuardarPedidoEtiqueta(const TEtiqueta &etiqueta, qint64 idLoteEntrada);
// The kept request of the lot entry's box, if any.
std::optional<TEtiqueta> PedidoEtiquetaGuardado(qint64 idLoteEntrada);
