#pragma once

#include <QDateTime>
#include <QString>

// Balance of a received origin lot, for traceability checks.
struct TRastreioOrigem {
    double idOrdemRecebimento = 0;
    QDateTime dataRecebimento;
    double idRastreioOrigem = 0;
    double pesoRecepcionado = 0;
    double pesoProduzido = 0;
    double saldoProduzir = 0;
    QString unidadeMedida;
};

// Fills the record for the received item; with no row, numbers are 0, the
// date is the zero date and the unit empty.
void CarregaRastreioOrigem(TRastreioOrigem &rastreio, double idRecepcaoItemRastreado);
