#pragma once

// One station inside the benchmark process on the Torfresma line 102 of the
// demo plant, as the form starts it: data module bound to its own
// connection, station state, reading thread.
#include "host/datamodule_library.h"
#include "station/form/estado_estacao.h"

#include <QString>
#include <memory>

class TThreadLeitura;
typedef struct pg_conn PGconn;

namespace bench {

class EstacaoBench {
public:
    // Prepares line 102 for continuous running (no error labels, a large
    // order, labels to the printer port) and creates pre-labels for the
    // boxes to record; returns with the station started.
    EstacaoBench(const QString &conninfo, PGconn *controle, quint16 portaImpressora, int caixasGravadas);
    ~EstacaoBench();
    EstacaoBench(const EstacaoBench &) = delete;
    EstacaoBench &operator=(const EstacaoBench &) = delete;

    quint16 portaEsteira() const;
    // First pre-label created for this run; the boxes to record use the next ones.
    qint64 primeiraPreEtiqueta() const { return m_primeira; }
    // Statements the station's connection has sent so far.
    quint64 instrucoes() const;
    TEstadoEstacao &estado() { return *m_estado; }

private:
    PGconn *m_conn;
    qint64 m_primeira = 0;
    std::unique_ptr<TDataModule_Library> m_modulo;
    std::unique_ptr<TEstadoEstacao> m_estado;
    TThreadLeitura *m_thread = nullptr;
};

} // namespace bench
