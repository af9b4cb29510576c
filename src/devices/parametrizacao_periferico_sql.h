#pragma once

namespace db {
class Query;
}

// The peripheral-parameter statement: the select list with the per-item value
// taking precedence over the station's, on the station row and its scale
// items. Adds the lines up to the company condition; callers add the item
// filter. Parameters: NOME_ESTACAO, CODIGO_EMPRESA.
void AdicionarConsultaParametrizacaoPeriferico(db::Query &query);

// The station form's Q_ParametrosProducao: the same statement for the
// station's default scale item. Parameters: NOME_ESTACAO, CODIGO_EMPRESA.
void PrepararParametrosProducao(db::Query &query);
