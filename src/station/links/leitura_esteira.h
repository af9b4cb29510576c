#pragma once

#include "station/links/falha_esteira.h"

#include <QDateTime>
#include <QString>
#include <optional>

// What a link hands its run for one read: the box text, or the reason there
// is none. The run decides what becomes of it; the link looks nothing up.
struct TLeituraEsteira {
    // What the run still checks of a text before it reads it as a box:
    // nothing (the link built it), the numbers where the cycle reads them (a
    // PLC's slots), or the whole text as a conveyor sent it.
    enum class Forma { Pronta, Numeros, Inteira };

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
    // A failure the conveyor reported, or bytes that are no box; Nenhuma
    // when the read went through.
    FalhaEsteira falha = FalhaEsteira::Nenhuma;
    // What the failure names: the label read, why the bytes are no box, or
    // what failed in the link.
    QString causa;
    Forma forma = Forma::Pronta;
    Chave tipoChave = Chave::Nenhuma;
    QString chave;
    // The message taken from a controller that repeats it until answered:
    // the run remembers it, so the same message is not read again.
    QString tomado;
    // A link outage that ended with this read: since when, its first
    // failure, and how many reads failed in it.
    struct FimInterrupcao {
        QDateTime inicio;
        FalhaEsteira falha = FalhaEsteira::Nenhuma;
        int falhas = 0;
    };
    std::optional<FimInterrupcao> fimInterrupcao;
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
