#pragma once

#include <QString>

// The repeated-text guard of a run: the text of the box it handled last.
// A conveyor that sends that text again is sending the same box, not a new
// one; the run's link is told which text that is at each read.
class TGuardaRepeticao {
public:
    // The text a repeat is measured against; empty before the run's first box.
    const QString &textoAnterior() const { return m_anterior; }
    // The box of this text was handled (recorded or refused). A read
    // without a text is no box and leaves the guard as it was.
    void lembrar(const QString &texto);

private:
    QString m_anterior;
};
