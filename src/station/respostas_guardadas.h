#pragma once

#include <QString>
#include <deque>
#include <mutex>
#include <optional>

// The replies of the last boxes a server conveyor was answered for, by box
// text. A controller that lost its connection, or a reply, sends its boxes
// again: each is answered with the reply it was given and never taken a
// second time. A box taken without a reply (WR Automação) is kept with an
// empty one. Kept by the station, so it holds across a stop and a start of
// the run; thread-safe.
class TRespostasGuardadas {
public:
    // More than a line can have in flight at once (its connections' texts
    // waiting plus the box in progress), so any box a controller sent ahead
    // is still here; a box that comes round the line much later is taken
    // afresh.
    static constexpr std::size_t capacidade = 64;

    // The reply kept for the box text, if it was taken.
    [[nodiscard]] std::optional<QString> resposta(const QString &texto) const;
    // Keeps (or replaces) the reply of the box text; the oldest box goes
    // when the capacity is full.
    void guardar(const QString &texto, const QString &resposta);
    // The box's reply was no final answer (the database was out): the box
    // sent again is taken as a new one.
    void esquecer(const QString &texto);

private:
    struct Guardada {
        QString texto;
        QString resposta;
    };
    mutable std::mutex m_mutex;
    // Oldest first.
    std::deque<Guardada> m_respostas;
};
