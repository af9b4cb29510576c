#pragma once

#include <QString>

namespace db {
class Query;
}

// The general title-click sort of a grid over a query: the statement's own
// sort clause is replaced by the clicked column, and a second click on the
// same column turns ascending into descending.

// The statement sorted by the column (a quoted identifier).
QString InstrucaoOrdenada(const QString &sql, const QString &campoEntreAspas);

// Sorts the query's statement by the column and reopens it, keeping its
// parameter values. When the sorted statement fails, shows "Erro no filtro!"
// and reopens the old statement.
void OrdenarPorTitulo(db::Query &query, const QString &campoEntreAspas);
