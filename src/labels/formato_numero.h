#pragma once

#include <QString>

// Numbers in operator texts and label values, with the workstation's
// separators.

// Shortest general form (up to 15 significant digits): 15, 18450, 12,5.
QString TextoNumero(double valor);

// A number pattern of one section: "0" a mandatory digit, "#" an optional
// one, "," thousands grouping, "." the decimal point; other characters before
// or after the digits are copied. "00000000", "000", "0.000 Kg", "#,##0.000".
QString FormatarNumero(double valor, const QString &padrao);
