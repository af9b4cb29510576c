#pragma once

#include "station/box/campos_caixa.h"
#include "station/box/consultas_caixa.h"
#include "station/box/parametros_execucao.h"

#include <QString>

// Box record assembly, after the box's item is found.

// Production, slaughter and printed dates of the box from its item, else the
// production day.
void CalcularDatas(const TParametrosExecucao &execucao, const TConsultasCaixa &consultas, TCamposCaixa &caixa);
// Packaging, trolley and hook tares of the box.
void CalcularTaras(const TParametrosExecucao &execucao, TConsultasCaixa &consultas, TCamposCaixa &caixa);
// The weight step: the net weight from pesoBruto and the tares, the standard
// weight and the limits.
void CalcularPeso(const TConsultasCaixa &consultas, TCamposCaixa &caixa);
// The next box number of the line.
QString GerarNumeroCaixaLinha(int idLinhaProducao);
