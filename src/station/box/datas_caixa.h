#pragma once

#include "station/box/campos_caixa.h"
#include "station/box/estado_execucao.h"
#include "station/box/parametros_execucao.h"

#include <QDate>
#include <QString>
#include <QVariant>

// The production day: the day before the server's date while the server's
// time of day sorts before the hour the plant's day begins (both "HH24:MI");
// the server's date when no such hour is set.
QDate DiaProducao(const QString &horaInicioDia, const QString &horaTransacao, const QDate &dataServidor);

// The production day from the company parameters as last opened and the
// server's clock.
QDate DiaProducaoAtual(const TParametrosExecucao &execucao);

// Validity of the box from its item's details and its production date p_data;
// null when neither the item nor the product gives one.
QVariant ValidadeCaixa(const db::Query &detalhes, const TEstadoExecucao &estadoExecucao, const TCamposCaixa &caixa);
