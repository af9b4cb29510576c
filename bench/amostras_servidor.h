#pragma once

// What the server's sessions and the machine's processes do while the
// stations run: pg_stat_activity and pg_locks sampled every 50 ms, and the
// CPU of each station and server process taken every second, so a slow box
// can be matched with what its session waited on at that moment.
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

typedef struct pg_conn PGconn;

namespace bench {

class AmostrasServidor : public QObject {
public:
    // Sessions are told apart by their application name (PGAPPNAME of each
    // station); the stations' processes by their ids.
    AmostrasServidor(PGconn *controle, QHash<QString, qint64> estacaoPorSessao);

    void iniciar();
    void parar();

    struct Amostra {
        double quando;
        qint64 pidEstacao;
        // "active: Lock/transactionid", "idle in transaction", "idle", ...
        QString estado;
    };
    const QList<Amostra> &amostras() const { return m_amostras; }
    // Samples of sessions waiting for a lock, by lock type and relation.
    const QHash<QString, int> &esperasDeTrava() const { return m_travas; }

    // CPU seconds over the sampling window, of the stations or of the server.
    double cpu(bool estacoes) const;
    // The busiest second: all stations together, all server processes
    // together, and the busiest single station (in seconds of CPU).
    struct Pico {
        double estacoes = 0;
        double servidor = 0;
        double umaEstacao = 0;
    };
    Pico pico() const;
    // Per second and process: "second,kind,pid,cpu seconds".
    QStringList cpuPorSegundo() const;

private:
    void amostrarSessoes();
    void amostrarCpu();

    PGconn *m_controle;
    QHash<QString, qint64> m_estacaoPorSessao;
    QTimer m_sessoes;
    QTimer m_cpu;
    QList<Amostra> m_amostras;
    QHash<QString, int> m_travas;
    // Last CPU reading of each process, and each second's deltas.
    QHash<qint64, double> m_ultimaCpu;
    struct Segundo {
        int segundo;
        bool estacao;
        qint64 pid;
        double cpu;
    };
    QList<Segundo> m_segundos;
    int m_segundo = 0;
};

} // namespace bench
