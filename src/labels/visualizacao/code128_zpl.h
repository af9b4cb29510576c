#pragma once

#include <QBitArray>
#include <QList>
#include <QString>

// A Code 128 symbol as the printer encodes a ^BC field: its symbol values
// (start, data, check digit; the stop is implied) and the text of its
// interpretation line.
struct TCode128 {
    QList<int> simbolos;
    QString texto;
};

// Encodes field data as the printer does. In mode 'N' (and 'U', 'D', drawn
// alike) the data chooses the subsets: ">9" starts subset A, ">:" B, ">;" C,
// B when the data names none; ">1" to ">8" are the special symbols (">5" code
// C, ">6" code B, ">7" code A, ">8" FNC1 …) and "><" a ">". In subset C
// a digit without a partner, or a character that is not a digit, is written
// in subset B. In mode 'A' the subsets are chosen so the symbol is shortest.
// On a character no subset can hold, returns an empty symbol and the reason.
TCode128 CodificarCode128(const QString &dados, char modo, QString &erro);

// The symbol's modules, dark set, without quiet zones: 11 per symbol value and
// 13 for the stop.
QBitArray ModulosCode128(const QList<int> &simbolos);
