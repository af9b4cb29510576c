/*
 * Feeds scale readings as text to TBalanca and checks the weight, the stability and the processed
 * flag after each one. Three ways of reading are covered: a field at fixed positions, a frame in
 * brackets and a weighing that starts with a sequence number, each chosen through setters before
 * the first reading. One object takes a whole sequence, because a result also depends on the
 * weights and repetitions before it. The last part covers the step ahead of that, where
 * geraStringLeitura cuts frames out of text arriving in pieces and keeps the rest for the next
 * call.
 */
#include "devices/rotina_balanca.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace {

double peso(const TBalanca &b)
{
    return static_cast<double>(b.Peso());
}

// Weight in characters 2 to 7 with 3 decimals, stability character at 1.
TBalanca posicional(qint16 utilizaEstabilizacao, qint16 verificacoes = 0)
{
    TBalanca b;
    b.setPosicaoCaracterEstabilizacao(1);
    b.setCaracterPesoEstavel(QStringLiteral("E"));
    b.setPosicaoInicioPeso(2);
    b.setTamanhoPeso(6);
    // Positions count from 1, so in E001234 the field is 001234, and three decimals make it 1.234.
    b.setCasasDecimaisPeso(3);
    b.setUtilizaEstabilizacaoBalanca(utilizaEstabilizacao);
    b.setQuantidadeVerificacoesPeso(verificacoes);
    return b;
}

TBalanca colchetes(qint16 utilizaEstabilizacao = 1)
{
    TBalanca b;
    // Protocol 2 gets no positions or decimals here: the brackets bound the weight and the point
    // in the text sets its scale.
    b.setProtocoloCapturaPeso(2);
    b.setUtilizaEstabilizacaoBalanca(utilizaEstabilizacao);
    return b;
}

// What the object must report right after texto. When processada is false, the weight is one left
// from an earlier reading, or the initial 0.
struct Leitura {
    const char *texto;
    double peso;
    bool estavel;
    bool processada;
};

// b is taken by reference and keeps its state, so a row depends on the rows before it and a second
// call goes on where the first stopped. Moving or adding a row can change what later rows should
// expect.
void verificarSequencia(TBalanca &b, const std::vector<Leitura> &leituras)
{
    for (std::size_t i = 0; i < leituras.size(); ++i) {
        const Leitura &l = leituras[i];
        SCOPED_TRACE(testing::Message() << "reading " << i + 1 << ": \"" << l.texto << "\"");
        b.processarString(QString::fromLatin1(l.texto));
        EXPECT_DOUBLE_EQ(peso(b), l.peso);
        EXPECT_EQ(b.PesoEstavel(), l.estavel);
        EXPECT_EQ(b.StringProcessada(), l.processada);
    }
}

} // namespace

TEST(TBalanca, StartsEmpty)
{
    const TBalanca b;
    EXPECT_EQ(b.ProtocoloCapturaPeso(), 0);
    EXPECT_EQ(b.TamanhoBuffer(), 0);
    EXPECT_FALSE(b.StringProcessada());
    EXPECT_FALSE(b.PesoEstavel());
    EXPECT_EQ(peso(b), 0.0);
    EXPECT_TRUE(b.CaracterPesoEstavel().isEmpty());
    EXPECT_TRUE(b.StringSerial().isEmpty());
}

TEST(TBalanca, PositionalReadsTheFieldAndTheStabilityCharacter)
{
    TBalanca b = posicional(1);
    // In the third row the separators do not set the scale: the digits 0, 2 and 5 make 25, and the
    // three configured decimals give 0.025. Rows four and five repeat that weight and are still
    // processed and stable, since the stability character is judged apart from the weight field.
    verificarSequencia(b, {
                              {"E001234\r\n", 1.234, true, true},
                              {"O001500", 1.5, false, true},
                              // Blanks and one decimal point are allowed in the field.
                              {"E 0,2.5", 25.0 / 1000, true, true},
                              // A letter among the digits repeats the previous weight.
                              {"E00A234", 25.0 / 1000, true, true},
                              // A field beyond the end of the string converts nothing.
                              {"E", 25.0 / 1000, true, true},
                          });
}

TEST(TBalanca, StabilityByRepeatedEqualWeights)
{
    TBalanca b = posicional(0, 3);
    // The first reading differs from the initial 0, and the next three each equal the one before,
    // so the fourth is stable. 1.1 starts the count again, and it takes three more repeats to
    // reach the last row.
    verificarSequencia(b, {
                              {"X001000", 1.0, false, true},
                              {"X001000", 1.0, false, true},
                              {"X001000", 1.0, false, true},
                              {"X001000", 1.0, true, true},
                              {"X001100", 1.1, false, true},
                              // An unreadable field repeats the weight, which counts as equal.
                              {"X0011?0", 1.1, false, true},
                              {"X0011?0", 1.1, false, true},
                              {"X001100", 1.1, true, true},
                          });
}

TEST(TBalanca, StabilityRulesWithoutCountOrCharacter)
{
    TBalanca semContagem = posicional(0, 0);
    verificarSequencia(semContagem, {{"E001000", 1.0, false, true}, {"E001000", 1.0, false, true}});

    // The only setting changed between the two sequences: the same text on the same object now
    // gives a stable weight.
    semContagem.setUtilizaProtocoloPrt1(true);
    verificarSequencia(semContagem, {{"E001000", 1.0, true, true}});

    // Values other than 0 and 1 never give a stable weight.
    TBalanca outroModo = posicional(2, 0);
    verificarSequencia(outroModo, {{"E001000", 1.0, false, true}});

    // An empty stability character matches a position beyond the end only.
    TBalanca semCaracter = posicional(1);
    semCaracter.setCaracterPesoEstavel(QString());
    // E001000 has 7 characters, so position 9 yields nothing, which equals the empty stability
    // character. E00100000 has 9, and its last 0 does not match.
    semCaracter.setPosicaoCaracterEstabilizacao(9);
    verificarSequencia(semCaracter, {{"E001000", 1.0, true, true}, {"E00100000", 1.0, false, true}});
}

TEST(TBalanca, BufferLengthCutsLongStringsAndRejectsShortOnes)
{
    TBalanca b = posicional(1);
    b.setTamanhoBuffer(10);
    // A short string is rejected whole. The O of O00300 does not clear the stable flag, and the E
    // of E00400 does not set it; weight and flag stay as the last accepted reading left them.
    verificarSequencia(b, {
                              {"E002000xyz", 2.0, true, true},
                              {"O00300", 2.0, true, false},
                              // Cut to ten characters; the weight field is inside them.
                              {"O003000xyz99", 3.0, false, true},
                              {"E00400", 3.0, false, false},
                          });
}

TEST(TBalanca, BracketedFrameNeedsTheSameWeightThreeTimes)
{
    TBalanca b = colchetes();
    // The first two readings already say stable while the weight is still 0, so the stable flag
    // means nothing here until StringProcessada() is true. Line ends after the closing bracket are
    // ignored.
    verificarSequencia(b, {
                              {"[12.345]", 0.0, true, false},
                              {"[12.345]", 0.0, true, false},
                              {"[12.345]", 12.345, true, true},
                              {"[12.345]\r\n", 12.345, true, true},
                          });
}

TEST(TBalanca, BracketedUnstableMarkers)
{
    TBalanca comU = colchetes();
    // Three equal frames are needed before the weight is accepted. The U directly after the
    // bracket marks the weight as unstable and is left out of the number.
    for (int i = 0; i < 3; ++i)
        comU.processarString(QStringLiteral("[U12.345]"));
    EXPECT_TRUE(comU.StringProcessada());
    EXPECT_DOUBLE_EQ(peso(comU), 12.345);
    EXPECT_FALSE(comU.PesoEstavel());

    // A minus sign in the same place is part of the number and leaves the reading stable.
    TBalanca negativo = colchetes();
    for (int i = 0; i < 3; ++i)
        negativo.processarString(QStringLiteral("[-0.500]"));
    EXPECT_DOUBLE_EQ(peso(negativo), -0.5);
    EXPECT_TRUE(negativo.PesoEstavel());
}

TEST(TBalanca, BracketedMalformedFramesKeepThePreviousReading)
{
    // Two points, a doubled opening or closing bracket, a U after a digit, and a second U behind a
    // valid first one.
    const char *rejeitados[] = {"[12.3.45]", "[[12.345]", "[12.345]]", "[1U2.345]", "[U12.3U45]"};
    for (const char *texto : rejeitados) {
        SCOPED_TRACE(texto);
        TBalanca b = colchetes();
        // The fourth reading leaves 7 as the previous weight as well.
        for (int i = 0; i < 4; ++i)
            b.processarString(QStringLiteral("[7.000]"));
        ASSERT_DOUBLE_EQ(peso(b), 7.0);
        b.processarString(QString::fromLatin1(texto));
        // A rejected frame clears the processed flag but leaves weight and stability alone, so
        // this flag is the only sign that the reading was refused.
        EXPECT_FALSE(b.StringProcessada());
        EXPECT_DOUBLE_EQ(peso(b), 7.0);
        EXPECT_TRUE(b.PesoEstavel());
    }

    // Not a number: the previous weight is read again.
    TBalanca b = colchetes();
    // Four readings come first, because after three the weight is 7 but the previous weight is
    // still 0, and that is what the text without a number falls back on.
    for (const char *texto : {"[7.000]", "[7.000]", "[7.000]", "[7.000]", "[abc]"})
        b.processarString(QString::fromLatin1(texto));
    EXPECT_DOUBLE_EQ(peso(b), 7.0);
}

TEST(TBalanca, BracketedStabilityByRepetition)
{
    // Stable once the weight equals the previous call's QuantidadeVerificacoesPeso
    // times; the previous weight only follows once readings are accepted.
    TBalanca b = colchetes(0);
    b.setQuantidadeVerificacoesPeso(3);
    // The weight is accepted at the third reading, and the fourth brings the previous weight up to
    // 2. Readings five, six and seven are then the three equal ones, so the seventh is stable.
    verificarSequencia(b, {
                              {"[2.000]", 0.0, false, false},
                              {"[2.000]", 0.0, false, false},
                              {"[2.000]", 2.0, false, true},
                              {"[2.000]", 2.0, false, true},
                              {"[2.000]", 2.0, false, true},
                              {"[2.000]", 2.0, false, true},
                              {"[2.000]", 2.0, true, true},
                          });
}

TEST(TBalanca, NumberedWeighingStartsEachWeighingAtZero)
{
    TBalanca b;
    b.setFormaEnvioPeso(1);
    b.setUtilizaEstabilizacaoBalanca(1);
    b.setPosicaoInicioIndicadorPesagem(1);
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(3);
    // A changed number reports 0 even though its string carries a weight: 1.234 shows up only when
    // number 7 is seen again. That keeps the last weight of one weighing from being taken for the
    // next.
    verificarSequencia(b, {
                              // A new sequence number opens the weighing.
                              {"7 001234", 0.0, true, true},
                              // Readings of the same weighing are stable by definition.
                              {"7 001234", 1.234, true, true},
                              {"7 001300", 1.3, true, true},
                              {"8 000500", 0.0, true, true},
                              // The finished weighing's last weight is the fallback.
                              {"8 00X500", 1.3, true, true},
                              // Longer numbers move the weight field along.
                              {"12 004000", 0.0, true, true},
                              {"12 004000", 4.0, true, true},
                              // An unreadable number counts as the same weighing.
                              {"1x 004500", 4.5, true, true},
                          });
    // The length counts the blank after the number: 12 and the blank take three characters, so the
    // weight starts at the fourth. Both values are set by the readings, not by the caller.
    EXPECT_EQ(b.TamanhoIndicadorPesagem(), 3);
    EXPECT_EQ(b.PosicaoInicioPeso(), 4);
}

TEST(TBalanca, VariantInputIsReadAsText)
{
    TBalanca b = posicional(1);
    b.processarString(QVariant(QStringLiteral("E001234")));
    EXPECT_DOUBLE_EQ(peso(b), 1.234);
    // An empty variant reads as empty text, so there is no weight field to convert and the
    // previous weight is repeated.
    b.processarString(QVariant());
    EXPECT_DOUBLE_EQ(peso(b), 1.234);
}

// recebidos goes in piece by piece; quadro is what the last call returns and resto is what stays
// in StringSerial() afterwards.
struct CasoQuadro {
    const char *nome;
    qint16 tamanhoBuffer;
    std::vector<QString> recebidos;
    QString quadro;
    QString resto;
};

class TBalancaQuadro : public testing::TestWithParam<CasoQuadro> {};

TEST_P(TBalancaQuadro, CutsFramesFromSocketText)
{
    const CasoQuadro &caso = GetParam();
    TBalanca b;
    b.setCaracterInicioString(2);
    b.setTamanhoBuffer(caso.tamanhoBuffer);
    QString ultimo;
    // Only the result of the last call is kept, so a row has to complete its frame with its last
    // piece.
    for (const QString &r : caso.recebidos)
        ultimo = b.geraStringLeitura(r);
    EXPECT_EQ(ultimo, caso.quadro);
    EXPECT_EQ(b.StringSerial(), caso.resto);
}

const QString stx(QChar(2));
// With a buffer length of 0 a frame is 25 characters, not counting the start character, and this
// text is exactly that long.
const QString vinteCinco = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");

// In FrameArrivingInPieces the pieces hold 10, 10 and 6 letters, so the 25th is Y and Z stays for
// the next frame. ShortBufferWaits keeps even the noise in front, while the longer text of
// IncompleteFrameKeptFromItsStart loses it. In ConfiguredLength the second start character stays
// to open the next frame. In BufferCappedAt200, 300 characters come in and the oldest 100 are
// dropped, which leaves 50 of a and 150 of b.
INSTANTIATE_TEST_SUITE_P(
    Quadros, TBalancaQuadro,
    testing::Values(
        CasoQuadro{"FrameBetweenNoise", 0, {QStringLiteral("ab") + stx + vinteCinco + QStringLiteral("cd")},
                   vinteCinco, QStringLiteral("cd")},
        CasoQuadro{"ShortBufferWaits", 0, {QStringLiteral("ab") + stx + QStringLiteral("012")}, QString(),
                   QStringLiteral("ab") + stx + QStringLiteral("012")},
        CasoQuadro{"IncompleteFrameKeptFromItsStart",
                   0,
                   {QString(20, QLatin1Char('x')) + stx + QStringLiteral("0123456789")},
                   QString(),
                   stx + QStringLiteral("0123456789")},
        CasoQuadro{"FrameArrivingInPieces",
                   0,
                   {stx + QStringLiteral("ABCDEFGHIJ"), QStringLiteral("KLMNOPQRST"), QStringLiteral("UVWXYZ")},
                   vinteCinco, QStringLiteral("Z")},
        CasoQuadro{"NoStartCharacterKeepsTheText", 0, {QString(30, QLatin1Char('x'))}, QString(),
                   QString(30, QLatin1Char('x'))},
        CasoQuadro{"ConfiguredLength", 4, {stx + QStringLiteral("12\r\n") + stx}, QStringLiteral("12\r\n"), stx},
        CasoQuadro{"BufferCappedAt200",
                   0,
                   {QString(150, QLatin1Char('a')), QString(150, QLatin1Char('b'))},
                   QString(),
                   QString(50, QLatin1Char('a')) + QString(150, QLatin1Char('b'))}),
    [](const testing::TestParamInfo<CasoQuadro> &info) { return std::string(info.param.nome); });
