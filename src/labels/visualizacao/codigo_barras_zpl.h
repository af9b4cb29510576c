#pragma once

#include "labels/visualizacao/elemento_zpl.h"
#include "labels/visualizacao/texto_zpl.h"

#include <QString>
#include <optional>

enum class TSimbologiaZPL { Code128, Ean13, DataMatrix, QrCode };

// How one barcode field is drawn, in printer dots.
struct TCodigoBarrasZPL {
    TSimbologiaZPL simbologia = TSimbologiaZPL::Code128;
    // Width of a narrow bar (linear) or side of a module (2-D); for a 2-D
    // symbol 0 lets altura fix the symbol's height.
    int modulo = 2;
    int altura = 10;            // bar height (linear)
    bool legivel = false;       // interpretation line (linear)
    bool legivelAcima = false;
    // The font a command before the barcode named for the interpretation
    // line; without one the printer uses its default font A magnified by
    // the module width.
    std::optional<TFonteZPL> fonteLegivel;
    char correcaoQr = 'Q';      // QR error correction level: L, M, Q or H
    char modoCode128 = 'N';     // N: subsets as the data names them; A: automatic
};

// Encodes the data (Code 128 as the printer does, the others with libzint)
// and draws its modules; on data the symbology cannot hold, returns the
// reason in erro and an empty element.
TElementoZPL CampoCodigoBarras(const TCodigoBarrasZPL &codigo, const QString &dados, QString &erro);
