#pragma once

#include "station/links/vinculo_esteira.h"

#include <QString>
#include <memory>

class TExecucaoVinculo;

// The conveyor connects to the station's server (Torfresma, WR Automação).
bool EsteiraCliente(const QString &fornecedor);

// The link for the run's supplier, created but not yet opened.
std::unique_ptr<TVinculoEsteira> CriarVinculoEsteira(TExecucaoVinculo &execucao, const QString &fornecedor,
                                                     const QString &host, quint16 porta);
