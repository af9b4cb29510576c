#pragma once

#include "station/links/hand_over.h"
#include "station/links/text_queue.h"


// What the links hand to the reading thread: the texts their event handlers
// receive on the user-interface thread. It outlives every run (the form's
// state holds it). Thread-safe.
struct TRetornosVinculo {
    HandOver vRetornoComPortLeitor;
    HandOver vRetornoComPortBalanca;
    HandOver vRetornossClientBalanca;
    // Conveyor texts queue, so a box sent before the previous one is taken
    // still gets its turn.
    TextQueue vRetornossClientAutomatizacao;
    TextQueue vRetornossServerAutomatizacao;
};
