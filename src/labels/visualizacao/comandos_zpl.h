#pragma once

#include <QByteArray>
#include <QList>

// One command of a label as it stands in the printer-language text: its name
// with the caret or tilde ("^FO", "~SD"; "^A" for every font, the font's
// letter then leading the parameters) and the text up to the next command.
struct TComandoZPL {
    QByteArray nome;
    QByteArray parametros;

    // The parameter at the index, parameters being separated by commas;
    // empty when it is missing.
    QByteArray parametro(int indice) const;
    // The same read as a whole number; the default when missing or not a number.
    int inteiro(int indice, int padrao) const;
};

// The commands between one ^XA and its ^XZ. A label the text leaves open at
// its end is kept, marked as not closed.
struct TEtiquetaLida {
    QList<TComandoZPL> comandos;
    bool fechada = false;
};

// The labels of a printer-language text. Line breaks are not part of the
// language and are dropped; text outside the labels is ignored.
QList<TEtiquetaLida> LerEtiquetasZPL(const QByteArray &zpl);
