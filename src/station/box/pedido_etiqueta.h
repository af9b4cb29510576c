#pragma once

#include "labels/etiqueta.h"
#include "station/box/campos_caixa.h"
#include "station/box/consultas_caixa.h"
#include "station/box/estado_execucao.h"
#include "station/box/parametros_execucao.h"

#include <QString>

// The label request of a recorded box: n labels for box number b, filled from
// the box's order, product, weights and dates. Throws when the request cannot
// be filled (a box without any validity).
TEtiqueta PedidoEtiquetaCaixa(const TParametrosExecucao &execucao, TConsultasCaixa &consultas,
                              const TEstadoExecucao &estadoExecucao, const TCamposCaixa &caixa, int n, const QString &b);
// The label layout of the box: its order item's, else its product's while
// active; 0 for none.
double BuscarLayoutImpressao(const TParametrosExecucao &execucao, TConsultasCaixa &consultas,
                             const TCamposCaixa &caixa);
// Prints n labels of the recorded box b; a box left without its label ends
// with ERROR_9992.
void GerarEtiqueta(const TParametrosExecucao &execucao, TConsultasCaixa &consultas, const TEstadoExecucao &estadoExecucao,
                   TCamposCaixa &caixa, int n, const QString &b);
