#pragma once

#include "db/query.h"
#include "station/guarda_repeticao.h"
#include "station/links/retornos_vinculo.h"
#include "station/respostas_guardadas.h"

#include <QString>
#include <atomic>

// What a run needs of the station that starts it: the configuration
// datasets it reads, the hand-over fields its link fills, where it reports
// and how it asks for the grid's refresh. The form's state provides it; a
// run knows nothing else of the form.
class TEstacaoExecucao : public TRetornosVinculo {
public:
    // Configuration datasets, opened on the user-interface thread before a
    // run; they do not move while the run goes on.
    db::Query Q_Empresa;
    db::Query Q_ValidaTodasLinhasAplipack;
    db::Query Q_ValidaTodasLinhasTorfresma;
    db::Query Q_ValidaTodasLinhasWRAutomacao;
    db::Query Q_Parametros;
    db::Query Q_ParametrosProducao;
    db::Query Q_Processo;

    QString estacao; // the station name shown on the form

    // A run could not start or ended on an error.
    std::atomic<bool> vErroThread{false};

    // The replies of the last boxes, for a controller that sends them again
    // (thread-safe); they outlive each run.
    TRespostasGuardadas respostasGuardadas;
    // The texts before each read, so a repeated text is not a new box.
    TGuardaRepeticao guarda;

    // Reopens Q_Parametros for a company.
    virtual void AbrirParametros(double codigoEmpresa) = 0;
    // Monitor log line and status line (thread-safe).
    virtual void Monitoragem(const QString &FMsg) = 0;
    virtual void setStatus(const QString &text) = 0;
    // The grid shows the rows of the boxes handled since it was loaded
    // (thread-safe; done a moment later on the user-interface thread).
    virtual void pedirRegistrosNovos() = 0;

protected:
    ~TEstacaoExecucao() = default;
};
