#pragma once

#include "station/links/vinculo_asuan.h"
#include "station/links/vinculo_esteira.h"
#include "station/links/vinculo_leitor_serial.h"

#include <QString>
#include <memory>

class TExecucaoVinculo;

// The conveyor connects to the station's server (Torfresma, WR Automação).
bool EsteiraCliente(const QString &fornecedor);

// The drivers a run's supplier may need; each needs its own start data.
enum class TipoVinculo { Asuan, Aplipack, ServidorEsteira, LeitorSerial };
TipoVinculo TipoDoVinculo(const QString &fornecedor);

// What the run read of the database for its driver before creating it:
// the line's conveyor (Aplipack, Torfresma, WR Automação), the station's
// PLC tags (Asuan) or its scales (the station's reader).
struct TPartidaVinculo {
    QString host;
    quint16 porta = 0;
    TVinculoAsuan::Tags tags;
    TVinculoLeitorSerial::Balancas balancas;
};

// The link for the run's supplier, created but not yet opened.
std::unique_ptr<TVinculoEsteira> CriarVinculoEsteira(TExecucaoVinculo &execucao, const QString &fornecedor,
                                                     TPartidaVinculo partida);
