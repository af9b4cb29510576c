#pragma once

#include "db/query.h"
#include "station/log/diario_producao.h"

#include <QString>
#include <QUuid>
#include <QVariant>

// The production log row of a box or of a failure, with its key from the
// sequence (read through Q_Aux) and the box's identity; returns the key. A
// null value leaves its column null.
double GravarProducaoAutomatica(db::Query &Q_Aux, db::Query &Q_InsereProducao_Automatica, const QVariant &idPreEtiqueta,
                                const QVariant &idLoteEntrada, const QVariant &dataProducao, const QVariant &stringPlc,
                                const QString &mensagemErro, const QVariant &idTabelaPcp, int idLinhaProducao,
                                const QUuid &idCaixa);

// The identity as the log's column takes it (a text cast to uuid); null for
// a row without one.
QVariant identidadeNaColuna(const QUuid &idCaixa);

// The box text as the log's column holds it: a longer text keeps its start.
QVariant textoDaCaixaNaColuna(const QVariant &texto);

// The production log insert of a row kept in the journal: as the cycle's,
// but with the time the box was handled instead of the time of writing, and
// nothing written when the box's row is already there (found by its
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
