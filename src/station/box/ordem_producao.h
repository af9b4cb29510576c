#pragma once

#include "station/box/campos_caixa.h"
#include "station/box/consultas_caixa.h"
#include "station/box/estado_execucao.h"
#include "station/box/parametros_execucao.h"

#include <QString>

// Order and item of a box. Each step reads the run's parameters and the box,
// queries through the box statements and fills the box; a refusal is the
// box's vERRO.

// The order of the box's product on its line (unless a reprocessing line
// keeps the one before): the order list of the day, then Q_OrdemProducao.
void BuscarOrdemProducao(const TParametrosExecucao &execucao, TConsultasCaixa &consultas, TEstadoExecucao &estadoExecucao,
                         TCamposCaixa &caixa, const QString &codigoProduto);
// The priority query again, with the product code trimmed.
void BuscarOrdemPrioridade(const TParametrosExecucao &execucao, TConsultasCaixa &consultas,
                           TEstadoExecucao &estadoExecucao, const TCamposCaixa &caixa);
// The order, then the item's details: limits, lot, dates, validity, tares
// and piece control of the box.
void CarregarDetalhesProduto(const TParametrosExecucao &execucao, TConsultasCaixa &consultas,
                             TEstadoExecucao &estadoExecucao, TCamposCaixa &caixa, const QString &codigoProduto);
// Closes the box's order item once its planned quantity is produced.
void VerificaQuantidadeProduzida(const TConsultasCaixa &consultas, const TCamposCaixa &caixa);
