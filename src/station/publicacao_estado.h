#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QObject;
typedef struct pg_conn PGconn;

namespace db {
class Connection;
}

// What a running station tells the plant about itself: its row of
// talvo_pcp.estado_estacao, written when something changes and every few
// seconds. The row is written by a thread of its own on a connection of its
// own, so a box never waits on it, and a station that stops writing (crash,
// network, database outage) shows as silent on the plant board.
class TPublicacaoEstado {
public:
    // Opens nothing yet: reads the shared connection's login and role once,
    // so the own connection works with the same rights. vinculo is the run's
    // link, sampled on its own thread for whether the conveyor is connected;
    // it must outlive this object. monitor hears when the row cannot be
    // written, once, and when it can again.
    TPublicacaoEstado(db::Connection &compartilhada, const QString &estacao, int idLinhaProducao, QObject *vinculo,
                      std::function<void(const QString &)> monitor);
    // Writes the row as stopped, then ends its thread.
    ~TPublicacaoEstado();

    TPublicacaoEstado(const TPublicacaoEstado &) = delete;
    TPublicacaoEstado &operator=(const TPublicacaoEstado &) = delete;

    // The outcome of one box: an empty error is a recorded box.
    void caixa(const QString &erro);
    // The station's own connection is being recovered.
    void banco(bool emFalha);

    static constexpr int intervaloSegundos = 5;

private:
    struct Estado {
        bool rodando = true;
        bool bancoEmFalha = false;
        bool impressoraEmFalha = false;
        std::optional<bool> esteiraConectada;
        std::optional<std::chrono::steady_clock::time_point> ultimaCaixa;
        QString ultimoErro;
    };
    struct Partilhado;

    void executar();
    // The failure's text, empty when the row was written.
    QString gravar(const Estado &estado);
    void amostrarEsteira();

    const QString m_estacao;
    const int m_idLinhaProducao;
    QObject *const m_vinculo;
    const std::function<void(const QString &)> m_monitor;
    std::shared_ptr<Partilhado> m_partilhado;
    std::thread m_thread;
};
