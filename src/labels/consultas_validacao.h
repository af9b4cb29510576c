#pragma once

namespace db {
class Query;
}

// The two long statements of the label validation, written into an empty
// query.

// Pieces of the order item still covered by the raw material that entered
// production (QUANTIDADE_PC_RESTANTE and its parts). Parameters
// :ID_ITEM_TABELA_PCP and :CODIGO_PRODUTO.
void MontarConsultaRastreabilidade(db::Query &q);

// Per production order of the label's order, the weight of return pieces
// that entered and what remains after the returns already recorded
// (SALDO_RETORNO, largest first). Parameters :ID_TABELA_PCP and
// :SEQUENCIAL_PRODUTO.
void MontarConsultaSaldoRetorno(db::Query &q);
