#include "station/links/caixa_lida.h"

#include <gtest/gtest.h>

// The station's reader reads the box's fields off its code; the weight comes
// after them, from the scale.
TEST(CaixaLida, LeOsCamposDoCodigo)
{
    const TCaixaLida lida = lerCodigoCaixa(QStringLiteral("000007101000007100111005 "));
    EXPECT_EQ(lida.produtoLido, QStringLiteral("000007101"));
    EXPECT_EQ(lida.produto, 7101);
    EXPECT_EQ(lida.preEtiqueta, QStringLiteral("0000071001"));
    EXPECT_EQ(lida.temperatura, QStringLiteral("1"));
    EXPECT_EQ(lida.tipoLinha, QStringLiteral("1"));
    EXPECT_EQ(lida.antesDasPecas, QStringLiteral("0"));
    EXPECT_EQ(lida.pecasLidas, QStringLiteral("05"));
    EXPECT_EQ(lida.pecas, 5);
    EXPECT_EQ(lida.separador, QStringLiteral(" "));
    EXPECT_FALSE(lida.gramas);
    EXPECT_FALSE(lida.motivoNumerosInvalidos);
}

// The grams of a weight in kg are those its box text says, 15 significant
// digits, not the binary product's last bits.
TEST(CaixaLida, GramasSaoAsQueOTextoDiz)
{
    const struct {
        double quilos;
        double gramas;
        const char *texto;
    } casos[] = {
        {2.01, 2010, "2010"},     {4.03, 4030, "4030"},   {16.13, 16130, "16130"}, {1.005, 1005, "1005"},
        {4.015, 4015, "4015"},    {8.015, 8015, "8015"},  {1.255, 1255, "1255"},   {0.7235, 723.5, "723.5"},
        {0.005, 5, "5"},          {12.345, 12345, "12345"}, {99.999, 99999, "99999"}, {0, 0, "0"},
    };
    for (const auto &c : casos) {
        const std::optional<double> gramas = gramasDoPeso(c.quilos);
        ASSERT_TRUE(gramas) << c.quilos;
        EXPECT_EQ(*gramas, c.gramas) << c.quilos;
        EXPECT_EQ(escreverGramas(*gramas), QLatin1String(c.texto)) << c.quilos;
    }
}
