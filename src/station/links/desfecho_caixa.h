#pragma once

#include <QString>

// What the run made of one box, handed down to its link, which alone knows
// what its peer must hear of it.
struct TDesfechoCaixa {
    enum class Tipo {
        // The box is recorded.
        Gravada,
        // Refused with its coded message.
        Recusada,
        // The general error with its cause: the box could not be handled.
        ErroGeral,
    };
    Tipo tipo = Tipo::Recusada;
    QString mensagem;
    // Decided while the database was out of reach.
    bool semBanco = false;
};
