#pragma once

#include "station/box/campos_caixa.h"
#include "station/box/consultas_caixa.h"
#include "station/box/estado_execucao.h"

// Lot separation and sampling of a box whose destination separates lots:
// continues or opens the product's lot of the day, draws and marks samples
// and writes the pre-label's lot marks. A sample or an order still to finish
// refuses the box.
void SepararLote(TConsultasCaixa &consultas, TEstadoExecucao &estadoExecucao, TCamposCaixa &caixa);
