// The server's clock carried on the station's monotonic clock: readings with
// the shortest round trip win, a moment of another boot has no server time.
#include "station/log/relogio_servidor.h"

#include <gtest/gtest.h>

namespace {

InstanteMonotonico em(qint64 ms)
{
    return {QByteArrayLiteral("boot-a"), ms};
}

const QDateTime Servidor(QDate(2030, 1, 2), QTime(3, 4, 5));

TEST(RelogioServidor, LeituraDeIdaEVoltaMaisCurtaFicaEOTempoCorreNoRelogioMonotonico)
{
    TRelogioServidor relogio;
    EXPECT_FALSE(relogio.medido());
    EXPECT_FALSE(relogio.em(em(1000)).has_value());

    // A slow reading: the server said 03:04:05 somewhere in four seconds.
    relogio.leitura(em(10'000), Servidor, em(14'000));
    ASSERT_TRUE(relogio.medido());
    // Its middle (12 s) is the middle of the server's second (03:04:05.5).
    EXPECT_EQ(relogio.em(em(12'000)), Servidor);
    EXPECT_EQ(relogio.em(em(72'600)), Servidor.addSecs(61));

    // A tight reading a minute later replaces it; a slower one after it does not.
    relogio.leitura(em(70'000), Servidor.addSecs(59), em(70'010));
    relogio.leitura(em(80'000), Servidor.addSecs(100), em(83'000));
    EXPECT_EQ(relogio.em(em(70'005)), Servidor.addSecs(59));
    EXPECT_EQ(relogio.em(em(80'005)), Servidor.addSecs(69));

    // A moment of another boot (or none read) cannot be put on the server's clock.
    EXPECT_FALSE(relogio.em({QByteArrayLiteral("boot-b"), 80'005}).has_value());
    EXPECT_FALSE(relogio.em({QByteArray(), 80'005}).has_value());
}

TEST(RelogioServidor, LeituraVelhaCedeAUmaNovaMesmoMaisLenta)
{
    TRelogioServidor relogio;
    relogio.leitura(em(0), Servidor, em(10));
    // Two hours on, the clocks may have drifted: the newer reading counts.
    relogio.leitura(em(7'200'000), Servidor.addSecs(7'203), em(7'202'000));
    EXPECT_EQ(relogio.em(em(7'201'000)), Servidor.addSecs(7'203));
}

TEST(RelogioServidor, InstanteDesteBootAvancaComOTempo)
{
    const InstanteMonotonico antes = InstanteMonotonico::agora();
    const InstanteMonotonico depois = InstanteMonotonico::agora();
    EXPECT_FALSE(antes.boot.isEmpty());
    EXPECT_EQ(antes.boot, depois.boot);
    EXPECT_GE(depois.ms, antes.ms);
}

} // namespace
