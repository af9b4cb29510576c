#pragma once

#include <QString>

namespace db {
class Query;
}

// Statement texts of the station form's own queries.
void prepararQ_Empresa(db::Query &query);
void prepararQ_ValidaTodasLinhas(db::Query &query, const QString &fornecedor);
void prepararQ_Parametros(db::Query &query);
void prepararQ_Processo(db::Query &query);
// The day's log for the grid, newest first; `todasLinhas` for line 0 (every
// line).
void prepararMainTable(db::Query &query, bool todasLinhas);
// The keys of the day's log rows after :desde and of those in :pendentes
// (failed labels whose second copy may still change), their ids separated
// by commas. Run unprepared: planned with the actual id, it reads the rows
// after it by the log's key, where a plan kept for any id reads the day.
void prepararChavesNovas(db::Query &query, bool todasLinhas);
// The grid's rows of the keys in :chaves (separated by commas). Read by the
// log's key whatever the values, so one plan serves every refresh.
void prepararMainTablePorChaves(db::Query &query);
