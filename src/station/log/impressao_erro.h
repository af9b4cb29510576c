#pragma once

#include <QString>
#include <optional>

// Where a refused box's error label goes: the station's first printer, the
// line's error layout and the station's name.
struct TEtiquetaErro {
    QString portaImpressora;
    double idLayoutImpressao = 0;
    QString estacao;
};

// Prints the error label of a refused box and waits for the generator's end;
// returns the failure, or nothing when the label went out.
std::optional<QString> ImpressaoErro(const TEtiquetaErro &destino, int qtd, double idiomaEtiqueta, const QString &NumeroCaixa);
