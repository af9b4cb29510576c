#pragma once

#include <QString>

// Print files of field-by-field layouts live in the work folder, the
// system's temporary folder + "TALVO/", created (with its parents) on
// demand. Throws TErroEtiqueta when it cannot be created.
QString PastaImpressao();

// A free name for the box's print file: "etiqueta_" + box number, or, while
// that is taken, the same followed by the current time "ddMMyy_HH_mm_ss".
// After 11 taken names it gives up with "Operation aborted".
QString NomeArquivoImpressao(const QString &pasta, const QString &numeroCaixa);
