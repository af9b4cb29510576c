#pragma once

#include <QString>

// Text operations of the scale decoder, with the semantics the scale strings
// were written for: 1-based positions and copies that clip instead of failing.
namespace balanca_texto {

// Characters from 1-based position `posicao`; a start below 1 starts at 1, a
// length below 1 copies nothing, a copy past the end stops at the end.
QString Copiar(const QString &texto, int posicao, int tamanho);
// The text without carriage returns and line feeds.
QString SemQuebrasDeLinha(const QString &texto);
// The text without the first occurrence of `c`, if any.
QString SemPrimeiro(const QString &texto, QChar c);
// The characters "0" to "9" of the text, in order.
QString SomenteDigitos(const QString &texto);
// A weight or counter field after its first "," and first "." were removed:
// only digits, blanks and at most one further ".".
bool CampoNumerico(const QString &campo);
// Reads a decimal number written with the current locale's decimal separator
// (blanks around it allowed); anything else fails.
bool ConverterNumero(const QString &texto, long double &valor);

} // namespace balanca_texto
