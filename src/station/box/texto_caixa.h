#pragma once

#include "station/links/caixa_lida.h"

#include <QString>

// The shape of a box text as the station reads it, checked before anything
// reads its numbers: a text that is not a box is refused on its own and the
// run goes on with the next one.
namespace texto_caixa {

TCaixaLida lerTextoCaixa(const QString &texto);

// The text of a box its link read its own way, for its log row and for the
// repeat guard: the inverse of lerTextoCaixa, the weight written as the
// station writes grams, and none when the box has no weight.
QString escreverTextoCaixa(const TCaixaLida &caixa);

} // namespace texto_caixa
