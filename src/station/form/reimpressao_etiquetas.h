#pragma once

#include <QDate>
#include <QList>

class TEstadoEstacao;

// A box whose label failed (its ERROR_9992 row names its lot entry) and whose
// lot entry is neither cancelled nor since printed as a second copy.
struct EtiquetaComFalha {
    qint64 idProducaoAutomatica = 0;
    qint64 idLoteEntrada = 0;
};

// The boxes of the day and line (0 = all lines) whose labels may be printed
// again, oldest first.
QList<EtiquetaComFalha> EtiquetasComFalha(const QDate &dia, int idLinhaProducao);

// Prints each box's label again on the station's printer, as a second copy
// (marked on the lot entry and logged in the second-copy table) filled from
// the lot entry's own data, one after the other; each gets its monitor line.
// Returns how many labels reached the printer.
int ReimprimirEtiquetas(TEstadoEstacao &estado, const QList<EtiquetaComFalha> &etiquetas);
