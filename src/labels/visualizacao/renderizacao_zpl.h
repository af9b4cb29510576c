#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QStringList>

// One label as the printer would print it: one pixel per printer dot, black
// on white, and what of it could not be drawn.
struct TEtiquetaRenderizada {
    QImage imagem;
    // Commands the preview does not draw, each once, in the order met.
    QStringList naoSuportados;
    // Fields that could not be drawn as written, with the reason.
    QStringList avisos;
    // Where the page size came from, for the picture's log line.
    QString origemTamanho;
};

// Renders every label (^XA … ^XZ) of a printer-language text: text fields
// (^A, ^CF, ^FB, ^FH, ^CI28 for UTF-8, otherwise Windows-1252), boxes and
// lines (^GB), Code 128 (^BC), EAN-13 (^BE), DataMatrix (^BX) and QR (^BQ)
// barcodes, placed by ^LH, ^FO and ^FW and turned by their orientation. The
// label's size comes from ^PW and ^LL; a dimension the label leaves out is
// the printer's stored media, which nothing here names, so a 4 x 3 in label
// at 8 dots/mm (812 x 609 dots) stands in for it. Anything else is listed,
// never fatal.
QList<TEtiquetaRenderizada> RenderizarEtiquetasZPL(const QByteArray &zpl);
