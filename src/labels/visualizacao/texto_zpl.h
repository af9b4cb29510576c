#pragma once

#include "labels/visualizacao/elemento_zpl.h"

#include <QString>

// The printer's scalable font 0 at ^A0N,altura,largura: every Latin-1 glyph
// fits the cell's height, and each character advances by its width in the
// printer's font, a share of largura (about half of it for a digit), so the
// width follows largura alone.
struct TFonteZPL {
    int altura = 9;
    int largura = 5;
};

// A field block (^FB): text wrapped at blanks (and at "\&") into lines of at
// most largura dots, at most linhas lines, espacamento extra dots between
// lines, justified 'L', 'C' or 'R'. Text beyond the last line is printed over
// it, as the printer does.
struct TBlocoZPL {
    int largura = 0;
    int linhas = 1;
    int espacamento = 0;
    char justificacao = 'L';
};

// A text field of one line.
TElementoZPL CampoTexto(const QString &texto, const TFonteZPL &fonte);

// A text field set in a field block.
TElementoZPL CampoTextoEmBloco(const QString &texto, const TFonteZPL &fonte, const TBlocoZPL &bloco);

// A line of text centred in a width, as under a barcode.
TElementoZPL CampoTextoCentralizado(const QString &texto, const TFonteZPL &fonte, int largura);

// The printer's default font A, a 9 x 5 dot bitmap font advancing 6 dots a
// character (its 5-dot glyph and a blank column), magnified by ampliacao in
// both directions: a line 9 * ampliacao tall, centred in a width.
TElementoZPL CampoTextoFonteACentralizado(const QString &texto, int ampliacao, int largura);
