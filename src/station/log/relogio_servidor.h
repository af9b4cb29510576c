#pragma once

#include <QByteArray>
#include <QDateTime>
#include <mutex>
#include <optional>

// A moment on the station's monotonic clock: milliseconds since the computer
// booted (time suspended included) and which boot. A step of the wall clock
// never moves it; a moment of another boot cannot be compared.
struct InstanteMonotonico {
    QByteArray boot;
    qint64 ms = 0;

    static InstanteMonotonico agora();
};

// The database server's clock as the station knows it: readings of the
// server's time taken against the monotonic clock, so a station whose wall
// clock is set or stepped keeps journaling on the server's time. Of the
// readings it keeps the one with the shortest round trip, the closest to
// the truth, unless that one is old enough for the two clocks to have drifted.
class TRelogioServidor {
public:
    // A reading: the server's time (whole seconds, as sysdate gives it),
    // taken between the monotonic moments antes and depois.
    void leitura(const InstanteMonotonico &antes, const QDateTime &servidor, const InstanteMonotonico &depois);
    bool medido() const;
    // The server's time at a moment of this boot, whole seconds; none before
    // any reading or for a moment of another boot.
    std::optional<QDateTime> em(const InstanteMonotonico &instante) const;

private:
    struct Leitura {
        InstanteMonotonico meio;
        qint64 servidorMs = 0;
        qint64 idaEVoltaMs = 0;
    };
    mutable std::mutex m_mutex;
    std::optional<Leitura> m_melhor;
};
