#pragma once

#include "forms/report/report.h"

// The printed list of accounting inconsistencies: one row per record of the
// query, company and period in the header.
report::Report RelacaoInconsistenciasContabilizacao(db::Query &inconsistencias, const QString &empresa,
                                                    const QString &periodo);
