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
void prepararMainTable(db::Query &query);
