#pragma once

#include "db/query.h"

#include <QString>
#include <QVariant>
#include <functional>

// What the form and the start-up decide once for a run, as the box steps
// read it: they never write here. The reading thread builds it when the run
// is created and keeps it; the form sets the run's choices at each start.
struct TParametrosExecucao {
    // The station's name, on every box record and label.
    QString estacao;
    // The conveyor supplier of the run.
    QString vEsteira;
    // Set by the form at each start, for the whole run.
    QVariant utiliza_rendimento;
    // The label language picked for the run; 0 takes the product's.
    double idioma = 0;

    // The station's configuration datasets as the form opened them: the
    // selected line, the company parameters, the station's production
    // parameters and the process picked on the form.
    const db::Query *Q_Empresa = nullptr;
    const db::Query *Q_Parametros = nullptr;
    const db::Query *Q_ParametrosProducao = nullptr;
    const db::Query *Q_Processo = nullptr;
    // Reopens Q_Parametros for a box's company at the time of the box, which
    // decides its production day; the reprint reads the same row.
    std::function<void(double codigoEmpresa)> AbrirParametros;
    // A line of the station's monitor log.
    std::function<void(const QString &linha)> Monitoragem;
};
