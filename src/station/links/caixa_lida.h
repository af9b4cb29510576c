#pragma once

#include <QString>
#include <optional>

// One box as it was read, in the fields of a box text. A link that reads a
// box its own way (Aplipack's message, the station's reader) hands it up in
// this shape; a text a conveyor sends whole is read into it by the run.
// Each field is kept as the text has it and, for the numbers, whether it
// converts: the box steps refuse on their own field at their own turn, so a
// bad field does not refuse the box before the earlier steps ran.
struct TCaixaLida {
    // Positions 1-9; no value when it is no whole number.
    QString produtoLido;
    std::optional<qlonglong> produto;
    // Positions 10-19.
    QString preEtiqueta;
    QString temperatura;
    QString tipoLinha;
    // Position 22, which no step reads: kept so the box's text is written
    // back as it came.
    QString antesDasPecas;
    // Positions 23-24; no value when they are no whole number.
    QString pecasLidas;
    std::optional<int> pecas;
    // Position 25, between the pieces and the weight; no step reads it either.
    QString separador;
    // From position 26, without its "g"; no value when it is no number.
    std::optional<double> gramas;
    // Why the product or the pieces, where the text has them, are not whole
    // numbers. The pre-label and the weight have refusals of their own
    // (ERROR_0004, ERROR_0002).
    std::optional<QString> motivoNumerosInvalidos;
    // Why a text a conveyor sent whole (Torfresma, WR Automação) is not a
    // box: more than the column holds, no weight part ending in "g", or the
    // numbers above. A box its link read has none.
    std::optional<QString> motivoNaoCaixa;
};

// The fields ahead of the weight, in a box's first 25 positions: the code the
// station's reader reads off a pre-label, and the start of every box text.
TCaixaLida lerCodigoCaixa(const QString &codigo);

// A field's whole number as a box is read: blanks around it do not count.
std::optional<qlonglong> inteiroDoCampo(const QString &campo);

// Why a field that should hold a whole number is refused.
QString motivoNaoInteiro(const QString &campo);

// Grams as a box text writes them: 15 significant digits and "." as the
// decimal point, whatever the workstation's locale.
QString escreverGramas(double gramas);

// A weight in kg as the grams its box text says. The grams are those of the
// text, not the bare product: 2.01 kg times 1000 is 2009.9999999999998 in
// binary, and the text and the log row say 2010.
std::optional<double> gramasDoPeso(double quilos);
