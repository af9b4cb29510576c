#pragma once

// What went wrong, as a link knows it: a read that brought no box, or a link
// that could not start or stopped answering. The run names it in the
// station's coded messages.
enum class FalhaEsteira {
    Nenhuma,
    // The box's own reads.
    SemPreEtiqueta,          // ERROR_0001
    SemPeso,                 // ERROR_0002
    LayoutEtiqueta,          // ERROR_0019, with the label read
    SemPreEtiquetaAplipack,  // ERROR_0023
    TimeoutLeitorTorfresma,  // ERROR_0024
    LeituraTorfresma,        // ERROR_0025
    ComunicacaoBalancaTorfresma, // ERROR_0026
    BalancaTorfresma,        // ERROR_0027
    TimeoutLeitorWR,         // ERROR_0028
    NaoCaixa,                // ERROR_9999, with why the text is no box
    // The PLC link itself.
    EstruturaLeituraPlc,     // ERROR_9993
    NomesTagsPlc,            // ERROR_9994
    ServidorPlc,             // ERROR_9995
    IdentificadorPlc,        // ERROR_9996
    DadosBalancaPlc,         // ERROR_9997
    ConfirmacaoPlc,          // ERROR_9998
};

// A failure of the link rather than of one box: its cause goes to the
// monitor, not into the row.
inline bool falhaDoVinculo(FalhaEsteira falha)
{
    return falha >= FalhaEsteira::EstruturaLeituraPlc;
}
