#include "labels/formato_numero.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatoNumero, PatternsWithTheWorkstationSeparators)
{
    const struct {
        double value;
        const char *pattern;
        const char *text;
    } cases[] = {
        {4521, "00000000", "00004521"},
        {4521, "000000", "004521"},
        {7, "000", "007"},
        {1234, "000", "1234"},
        {12.6, "00", "13"},
        {18.4, "0.000 Kg", "18,400 Kg"},
        {1234567.891, "#,##0.000", "1.234.567,891"},
        {12.5, "#####0.00", "12,50"},
        {0.25, "#.##", ",25"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatarNumero(c.value, QLatin1String(c.pattern)), QString::fromUtf8(c.text)) << c.pattern;
}

TEST(FormatoNumero, ShortestGeneralForm)
{
    EXPECT_EQ(TextoNumero(15.0), QStringLiteral("15"));
    EXPECT_EQ(TextoNumero(18.45 * 1000), QStringLiteral("18450"));
    EXPECT_EQ(TextoNumero(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(TextoNumero(1234567.25), QStringLiteral("1234567,25"));
}

} // namespace
