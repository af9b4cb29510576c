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
// The day's log for the grid, newest first. `todasLinhas` for line 0 (every
// line); `apenasNovas` keeps only the rows after :desde and those of
// :pendentes (failed labels whose second copy may still change).
void prepararMainTable(db::Query &query, bool todasLinhas, bool apenasNovas);
