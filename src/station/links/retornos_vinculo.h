#pragma once

#include "station/links/hand_over.h"
#include "station/links/text_queue.h"

#include <QString>
#include <mutex>

// What the links hand to the reading thread: the texts their event handlers
// receive on the user-interface thread and the last conveyor text taken. It
// outlives every run (the form's state holds it), so a repeated text is
// still recognised after a stop and a start. Thread-safe.
struct TRetornosVinculo {
    HandOver vRetornoComPortLeitor;
    HandOver vRetornoComPortBalanca;
    HandOver vRetornossClientBalanca;
    // Conveyor texts queue, so a box sent before the previous one is taken
    // still gets its turn.
    TextQueue vRetornossClientAutomatizacao;
    TextQueue vRetornossServerAutomatizacao;

    // The last conveyor text taken; survives a stop and a start.
    QString controleValor() const;
    void setControleValor(const QString &value);

private:
    mutable std::mutex m_controleMutex;
    QString m_controleValor;
};
