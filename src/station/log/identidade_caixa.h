#pragma once

#include <QUuid>

// A new box identity: a UUID of version 7 (RFC 9562), the time in
// milliseconds first and 74 random bits after it. Unique without asking the
// database (a box taken during an outage gets one too), and new identities
// land at the end of the log's unique index rather than all over it, so
// inserting stays cheap however long the history.
QUuid novaIdentidadeCaixa();

// The identity a log row of the box carries. A box has one outcome row with
// its own identity; a recorded box whose label failed has a second row, the
// ERROR_9992 trace that offers it for reprint, whose identity is derived
// from the box's (a name-based UUID), so that row is a key of its own and a
// replay or a late discovery writes it once.
QUuid identidadeDaLinha(const QUuid &idCaixa, const QString &mensagemErro);

// The identity of a row kept by the release before boxes had one, derived
// from its line's text and its place in the file that kept it: taking the
// same file again after a crash gives its rows the same identities, so none
// is written twice.
QUuid identidadeDeLinhaAntiga(qsizetype posicao, const QByteArray &linha);
