#pragma once

#include <QString>

class TParametrosEtiquetaList;

// Renders a label layout of the new kind: binds the declared parameters into
// the layout's statement (or the fixed one), fills the ZPL template of the
// printer's resolution once per result row, sends each label to the port and
// records the layout's use per row. An empty resolution reads the station's
// setting. Returns true; every failure throws with the operator's message.
bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList &parametros, const QString &portaImpressora,
                         const QString &sqlFixa, double idLayout, const QString &resolucao);
