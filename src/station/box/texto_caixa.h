#pragma once

#include "station/links/text_framer.h"

#include <QString>
#include <optional>

// The shape of a box text as the station reads it, checked before anything
// reads its numbers: a text that is not a box is refused on its own and the
// run goes on with the next one.
namespace texto_caixa {

// Why the numbers the cycle converts (the product, positions 1-9, and the
// pieces, 23-24) are not whole numbers, where the text has them; empty when
// they are. The pre-label and the weight have refusals of their own
// (ERROR_0004, ERROR_0002).
std::optional<QString> motivoNumerosInvalidos(const QString &texto);

// Why the text a conveyor sent whole (Torfresma, WR Automação) is not a box:
// more than the column holds, no weight part ending in "g", or the numbers
// above. Empty when it is a box.
std::optional<QString> motivoNaoCaixa(const QString &texto);

} // namespace texto_caixa
