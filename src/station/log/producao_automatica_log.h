#pragma once

#include "db/query.h"
#include "station/log/diario_producao.h"

#include <QString>
#include <QVariant>

// Gives the two statements of a production log row their text: the key from
// the sequence and the insert. The live rows and the journal's replay write
// through the same two.
void prepararProducaoAutomatica(db::Query &chave, db::Query &insere);

// The one writer of the production log: the row of a box or of a failure,
// with its key from the sequence; returns the key. A row without its
// creation time is stamped with the database's time of writing.
double GravarProducaoAutomatica(db::Query &chave, db::Query &insere, const RegistroProducaoAutomatica &registro);

// The box text as the log's column holds it: a longer text keeps its start.
QVariant textoDaCaixaNaColuna(const QVariant &texto);
