#pragma once

#include "db/query.h"
#include "station/log/diario_producao.h"

#include <QString>
#include <QUuid>
#include <QVariant>

// Gives the two statements of a production log row their text: the key from
// the sequence and the insert. The live rows and the journal's replay write
// through the same two.
void prepararProducaoAutomatica(db::Query &chave, db::Query &insere);

// The one writer of the production log: the row of a box or of a failure,
// with its key from the sequence and the box's identity; returns the key. A
// row without its creation time is stamped with the database's time of
// writing. Nothing is written when a row of the same identity is already
// there (the insert's rowsAffected() tells).
double GravarProducaoAutomatica(db::Query &chave, db::Query &insere, const RegistroProducaoAutomatica &registro);

// The identity as the log's column takes it (a text cast to uuid); null for
// a row without one.
QVariant identidadeNaColuna(const QUuid &idCaixa);

// The box text as the log's column holds it: a longer text keeps its start.
QVariant textoDaCaixaNaColuna(const QVariant &texto);

// The production log rows kept in the journal, written through the one
// writer, nothing written when the box's row is already there (found by its
// identity: the commit that wrote it lost its answer, or its journal could
// not be emptied after it).
class TGravacaoDiario {
public:
    explicit TGravacaoDiario(const QString &banco);
    // True when the row was written, false when its box already had one.
    bool gravar(const RegistroProducaoAutomatica &registro);
    // A refusal journaled for a box whose commit lost its answer, found
    // recorded after all: its label never printed, so it gets the ERROR_9992
    // trace with its lot entry, once, which offers it for reprint. True when
    // the trace was written now.
    bool rastrearEtiquetaNaoImpressa(const RegistroProducaoAutomatica &recusa);

private:
    db::Query m_chave;
    db::Query m_insere;
    db::Query m_loteDaCaixa;
};
