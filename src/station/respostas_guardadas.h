#pragma once

#include "station/links/desfecho_caixa.h"

#include <QString>
#include <deque>
#include <mutex>
#include <optional>

// What became of the last boxes a server conveyor sent, by box text. A
// controller that lost its connection, or a reply, sends its boxes again:
// each is answered as it was the first time (its link knows what its peer
// hears of that) and never taken a second time. Kept by the station, so it
// holds across a stop and a start of the run; thread-safe.
class TRespostasGuardadas {
public:
    // More than a line can have in flight at once (its connections' texts
    // waiting plus the box in progress), so any box a controller sent ahead
    // is still here; a box that comes round the line much later is taken
    // afresh.
    static constexpr std::size_t capacidade = 64;

    // What became of the box of this text, if it was answered.
    [[nodiscard]] std::optional<TDesfechoCaixa> resposta(const QString &texto) const;
    // Keeps (or replaces) the reply of the box text; the oldest box goes
    // when the capacity is full.
    void guardar(const QString &texto, const TDesfechoCaixa &desfecho);
    // The box's reply was no final answer (the database was out): the box
    // sent again is taken as a new one.
    void esquecer(const QString &texto);

private:
    struct Guardada {
        QString texto;
        TDesfechoCaixa desfecho;
    };
    mutable std::mutex m_mutex;
    // Oldest first.
    std::deque<Guardada> m_respostas;
};
