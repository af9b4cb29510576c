#pragma once

#include <QString>
#include <optional>

// The shape of a box text as the station reads it, checked before anything
// reads its numbers: a text that is not a box is refused on its own and the
// run goes on with the next one.
namespace texto_caixa {

// The production log's box-text column holds 4000 characters: a longer
// text is no box, and its row keeps its start.
inline constexpr qsizetype larguraColuna = 4000;

// Why the normalised box text (Torfresma, WR Automação) is not a box: the
// numbers the station reads are not digits, or it has no weight part ending
// in "g". Empty when it is a box; the weight's own value is the box
// refusal's business (ERROR_0002).
std::optional<QString> motivoNaoCaixa(const QString &texto);

} // namespace texto_caixa
