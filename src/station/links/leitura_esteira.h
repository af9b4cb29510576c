#pragma once

#include "station/links/caixa_lida.h"
#include "station/links/falha_esteira.h"

#include <QDateTime>
#include <QString>
#include <optional>

// What a link hands its run for one read: the box, as a text or as the value
// the link read, or the reason there is none. The run decides what becomes
// of it; the link looks nothing up.
struct TLeituraEsteira {
    // What the run checks of a text before it reads it as a box: the
    // numbers where the cycle reads them (a PLC's slots), or the whole text
    // as a conveyor sent it.
    enum class Forma { Numeros, Inteira };

    // The pre-label a read names, for the run to find before the box goes
    // on: by its alphanumeric id (Aplipack), or by its number (the station's
    // reader, whose box is then weighed on the station's scale).
    enum class Chave { Nenhuma, IdAlfa, Numero };

    // The box text as a conveyor or a PLC sent it, for the run to read, or
    // what a failure logs; empty when no box came (a stop, a failure report,
    // a text that is no box) or when the link read the box itself.
    QString texto;
    // The box as its link read it (Aplipack's message, the reader's code):
    // the run completes it with the pre-label's number it finds, or with
    // the weight it weighs.
    std::optional<TCaixaLida> caixa;
    // The text as it came, logged with a box that fails before it has its
    // box text; empty when the link keeps none.
    QString recebido;
    // A failure the conveyor reported, or bytes that are no box; Nenhuma
    // when the read went through.
    FalhaEsteira falha = FalhaEsteira::Nenhuma;
    // What the failure names: the label read, why the bytes are no box, or
    // what failed in the link.
    QString causa;
    Forma forma = Forma::Inteira;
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
