#pragma once

#include <QList>
#include <QString>
#include <random>

// What one box leaves for the next within a run; everything else of a box
// starts fresh with it (TCamposCaixa).
struct TEstadoExecucao {
    // The line of the pre-label last found: the box's own line once its
    // pre-label is found; a later box refused before its own is found is
    // logged on it.
    int vLinhaProducao = 0;
    // The origin of the last line whose process gives one: a process that
    // gives none (reprocessing) keeps it.
    QString Origem;
    // The order last resolved: a reprocessing line keeps the order of the
    // box before, and with it the order's kind and the item's lot.
    double generica = 0;
    double parametro_lote = 0;
    QString operacao_lote, numero_lote;
    // The language of the last product found: the error label of a box
    // refused before its product is known prints in it.
    double idioma_padrao = 0;
    // Lot separation and sampling: the sample positions drawn for the open
    // lot, the last label's place in it and whether it closed the lot.
    QList<int> posicoesAmostra;
    double sequenciaEtiqueta = 0;
    bool fechaLote = false;
    // The sample draw, seeded for each run; tests seed it again.
    std::mt19937 aleatorio{std::random_device{}()};
};
