#pragma once

#include "station/links/text_framer.h"

#include <QString>
#include <optional>

// The shape of a box text as the station reads it, checked before anything
// reads its numbers: a text that is not a box is refused on its own and the
// run goes on with the next one.
namespace texto_caixa {

// A box text read once: each field as the text has it and, for the numbers,
// whether it converts. The box steps refuse on their own field at their own
// turn, so a bad field does not refuse the box before the earlier steps ran.
struct TCaixaLida {
    // Positions 1-9; no value when it is no whole number.
    QString produtoLido;
    std::optional<qlonglong> produto;
    // Positions 10-19.
    QString preEtiqueta;
    QString temperatura;
    QString tipoLinha;
    // Positions 23-24; no value when they are no whole number.
    QString pecasLidas;
    std::optional<int> pecas;
    // From position 26, without its "g"; no value when it is no number.
    std::optional<double> gramas;
    // Why the product or the pieces, where the text has them, are not whole
    // numbers. The pre-label and the weight have refusals of their own
    // (ERROR_0004, ERROR_0002).
    std::optional<QString> motivoNumerosInvalidos;
    // Why a text a conveyor sent whole (Torfresma, WR Automação) is not a
    // box: more than the column holds, no weight part ending in "g", or the
    // numbers above.
    std::optional<QString> motivoNaoCaixa;
};

TCaixaLida lerTextoCaixa(const QString &texto);

} // namespace texto_caixa
