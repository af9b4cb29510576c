#pragma once

#include "db/query.h"

// The box steps' statements on the station's database, prepared once per run
// and then only bound and executed. What they last read stays until the next
// box reads again: a reprocessing line keeps the order of the box before.
struct TConsultasCaixa {
    // The line of the box's pre-label (the cycle opens it).
    db::Query Q_LinhaProducao;
    // Order resolution and the item of the box.
    db::Query Q_OrdemProducaoDefault, Q_Prioridade_OP, Q_OrdemProducao, Q_DetalhesProduto;
    // Box assembly: tares and label layout.
    db::Query Q_Tara, Q_Layout_Ordem, Q_Layout;
    // Lot separation and sampling.
    db::Query Q_DestinoOP, Q_LoteSeparacao, Q_PreEtiquetaQtdAmostra, Q_InsereLoteSeparacao, Q_PreEtiqueta,
        Q_AlteraPreEtiqueta, Q_BuscaOPAtiva;
};

// Sets the statement texts of every query of the box steps.
void prepararConsultasCaixa(TConsultasCaixa &consultas);
