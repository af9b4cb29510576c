#pragma once

#include <QString>

// What a link hands its run for one read: the box text, or the reason there
// is none. The run decides what becomes of it; the link looks nothing up.
struct TLeituraEsteira {
    // The pre-label a text names, for the run to find before the box goes
    // on: by its alphanumeric id (Aplipack), or by its number (the station's
    // reader, whose box is then weighed on the station's scale).
    enum class Chave { Nenhuma, IdAlfa, Numero };

    // The box text in the shape the cycle reads; empty when no box came (a
    // stop, a failure report, a text that is no box). A text read by the
    // pre-label's id holds zeros where the pre-label's number goes.
    QString texto;
    // The text as it came, logged with a box that fails before it has its
    // box text; empty when the link keeps none.
    QString recebido;
    // The coded message of a failure the conveyor reported, or of bytes
    // that are no box; empty when the read went through.
    QString falha;
    Chave tipoChave = Chave::Nenhuma;
    QString chave;
    // The message taken from a controller that repeats it until answered:
    // the run remembers it, so the same message is not read again.
    QString tomado;
};

// What the run remembers of the texts before a read, for the link to tell a
// repeat from a new box.
struct TTextosAnteriores {
    // The text of the box this run handled last; empty before its first.
    QString caixa;
    // The last message a controller that repeats it was taken, whatever run
    // took it.
    QString tomado;
};
