#pragma once

#include "station/links/leitura_esteira.h"

#include <QString>
#include <mutex>

// The repeated-text guard of the station's runs. A conveyor that sends the
// text of the box handled last again is sending the same box, not a new one;
// a controller that repeats its last message until it is answered
// (Aplipack) is recognised even after a stop and a start. It outlives every
// run (the station holds it); each read is handed what it remembers.
// Thread-safe.
class TGuardaRepeticao {
public:
    // A run starts: its first box is measured against no box before it.
    void novaExecucao();
    // What a read compares its text with.
    TTextosAnteriores anteriores() const;
    // The box of this text was handled (recorded or refused). A read
    // without a text is no box and leaves the guard as it was.
    void lembrar(const QString &texto);
    // What the link took from its controller: the next read skips it.
    void tomado(const QString &texto);
    // Nothing taken is remembered any more: the same message is a new one.
    void esquecerTomado();

private:
    mutable std::mutex m_mutex;
    TTextosAnteriores m_anteriores;
};
