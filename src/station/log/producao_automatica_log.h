#pragma once

#include "db/query.h"

#include <QString>
#include <QVariant>

// The production log row of a box or of a failure, with its key from the
// sequence (read through Q_Aux); returns the key. A null value leaves its
// column null.
double GravarProducaoAutomatica(db::Query &Q_Aux, db::Query &Q_InsereProducao_Automatica, const QVariant &idPreEtiqueta,
                                const QVariant &idLoteEntrada, const QVariant &dataProducao, const QVariant &stringPlc,
                                const QString &mensagemErro, const QVariant &idTabelaPcp, int idLinhaProducao);

// The box text as the log's column holds it: a longer text keeps its start.
QVariant textoDaCaixaNaColuna(const QVariant &texto);
