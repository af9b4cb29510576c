#pragma once

#include "station/links/falha_esteira.h"

#include <QString>
#include <optional>

struct TRetornosVinculo;

// Raised while a run starts when the station lacks what its link needs (its
// scale, its serial port, its PLC): the operator was warned or the failure
// logged, and the form stays stopped.
struct AbortoSilencioso {};

// Raised by a link that cannot open: the run sets the form's thread-error
// flag and, with a line, logs the failure's row before it gives up the start.
struct FalhaPartidaVinculo {
    FalhaEsteira falha = FalhaEsteira::Nenhuma;
    QString causa;
    std::optional<int> linhaDoLog;
    // The operator is told in a dialog before the start is given up.
    bool avisarOperador = false;
};

// The run as a link sees it: where it hands its texts, where it reports and
// when it must stop. The reading thread implements it; a link knows nothing
// else of the run it serves, and what it needs of the database it is given
// when it is created.
class TExecucaoVinculo {
public:
    // The hand-over fields the link's event handlers fill.
    virtual TRetornosVinculo &retornos() = 0;
    // Monitor log line (any thread).
    virtual void Monitoragem(const QString &linha) = 0;
    virtual bool paradaPedida() const = 0;

protected:
    ~TExecucaoVinculo() = default;
};
