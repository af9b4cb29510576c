#pragma once

#include "labels/etiqueta.h"

#include <QString>
#include <functional>

namespace segunda_via {

// What became of one second copy.
enum class Resultado {
    Impressa,
    // Nothing reached the printer; the entry is offered again.
    NaoImpressa,
    // Printed again by another run meanwhile, claimed, uncertain or
    // cancelled: not attempted.
    Indisponivel,
    // Some bytes may have reached the printer, or the copy could not be
    // recorded after it printed: left uncertain for a supervisor.
    Incerta,
};

struct TSegundaVia {
    Resultado resultado = Resultado::NaoImpressa;
    // The box number of the request, once it was built.
    QString numeroCaixa;
    // Why it did not print or is uncertain: the operator's message or the error.
    QString motivo;
};

// Claim, print, mark. `pedido` builds the label request once the entry is
// claimed, so it reads the lot entry as it is then; an exception from it is
// a failure before any byte. The generator prints with no transaction, row
// lock or connection mutex held; the copy is then marked printed (with its
// second-copy row, idMotivoSegundaVia and nomeTerminal of the request),
// released, or left uncertain.
TSegundaVia ImprimirSegundaVia(qint64 idLoteEntrada, const std::function<TEtiqueta()> &pedido);

} // namespace segunda_via
