#include "station/links/text_framer.h"
#include "station/box/texto_caixa.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Protocol = TextFramer::Protocol;

const QByteArray caixa1 = "0000001010001020001R1005%12345g";
const QByteArray caixa2 = "0000001010001020002R1005%9876g";

QStringList textos(const QList<TextFramer::Text> &lista)
{
    QStringList saida;
    for (const TextFramer::Text &t : lista) {
        EXPECT_TRUE(t.refusal.isEmpty()) << qPrintable(t.refusal);
        saida << t.text;
    }
    return saida;
}

// Feeds the pieces in order; the texts they completed, then what the quiet
// gap takes, if anything.
QStringList enquadrar(Protocol protocolo, const QList<QByteArray> &pedacos, QString *silencio = nullptr)
{
    TextFramer framer(protocolo);
    QStringList saida;
    for (const QByteArray &p : pedacos)
        saida += textos(framer.feed(p));
    const std::optional<TextFramer::Text> resto = framer.takeQuiet();
    if (silencio)
        *silencio = resto ? resto->text : QString();
    return saida;
}

QList<QByteArray> emPedacos(const QByteArray &bytes, qsizetype tamanho)
{
    QList<QByteArray> pedacos;
    for (qsizetype i = 0; i < bytes.size(); i += tamanho)
        pedacos << bytes.mid(i, tamanho);
    return pedacos;
}

TEST(TextFramer, UmTextoEmQualquerNumeroDePedacosEhUmTexto)
{
    for (qsizetype tamanho : {qsizetype(1), qsizetype(2), qsizetype(10), qsizetype(25), qsizetype(26), caixa1.size()}) {
        SCOPED_TRACE(tamanho);
        QString silencio;
        EXPECT_EQ(enquadrar(Protocol::Torfresma, emPedacos(caixa1, tamanho), &silencio), QStringList{caixa1});
        EXPECT_TRUE(silencio.isEmpty());
    }
    // The pieces the plant's network gave.
    EXPECT_EQ(enquadrar(Protocol::Torfresma, {"0000001010", "001050025R", "1005%15000g"}),
              QStringList{"0000001010001050025R1005%15000g"});
}

TEST(TextFramer, VariosTextosNumPedacoSaoTextosEmOrdem)
{
    const struct {
        const char *caso;
        Protocol protocolo;
        QList<QByteArray> pedacos;
        QStringList esperados;
    } casos[] = {
        {"two boxes", Protocol::Torfresma, {caixa1 + caixa2}, {caixa1, caixa2}},
        {"five boxes", Protocol::WRAutomacao, {caixa1 + caixa2 + caixa1 + caixa2 + caixa1}, {caixa1, caixa2, caixa1, caixa2, caixa1}},
        {"a box and the start of the next", Protocol::Torfresma, {caixa1 + caixa2.left(7), caixa2.mid(7)}, {caixa1, caixa2}},
        {"failure reports end after their marker", Protocol::Torfresma, {"ERRO2ERRO1" + caixa1}, {"ERRO2", "ERRO1", caixa1}},
        {"WR's failure report", Protocol::WRAutomacao, {"NO READ" + caixa1}, {"NO READ", caixa1}},
        {"blanks and line ends between texts are no text", Protocol::Torfresma, {"\r\n  " + caixa1 + "\r\n", "\n \n", caixa2 + " "}, {caixa1, caixa2}},
        {"a line end ends a text", Protocol::Torfresma, {"00000010\r\n" + caixa1}, {"00000010", caixa1}},
        {"a g before the weight does not end the text", Protocol::Torfresma, {"000000101000102000gR1005%12345g"}, {"000000101000102000gR1005%12345g"}},
        {"Aplipack's fixed length", Protocol::Aplipack, {"xxAB12345y000123005x01.25xxAB12346y0001", "23005x01.25"},
         {"xxAB12345y000123005x01.25", "xxAB12346y000123005x01.25"}},
        {"Aplipack's unread pre-label", Protocol::Aplipack, {"  NO LEIDO  xxAB12345y000123005x01.25"}, {"NO LEIDO", "xxAB12345y000123005x01.25"}},
        // The search for an end resumes where the last read left it.
        {"a marker cut in two", Protocol::Torfresma, {"ERR", "O3", caixa1}, {"ERRO3", caixa1}},
        {"WR's marker cut in three", Protocol::WRAutomacao, {"NO", " RE", "AD" + caixa2}, {"NO READ", caixa2}},
        {"a line end after many reads", Protocol::Torfresma, {"0000", "0010", "10", "\n"}, {"0000001010"}},
        {"the weight's g in a read of its own", Protocol::WRAutomacao, {caixa1.chopped(1), "g"}, {caixa1}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        QString silencio;
        EXPECT_EQ(enquadrar(c.protocolo, c.pedacos, &silencio), c.esperados);
        EXPECT_TRUE(silencio.isEmpty()) << qPrintable(silencio);
    }
}

// Aplipack's message is 25 characters: the layout, not a marker, says where
// it ends, and a message out of place is found again a byte further on.
TEST(TextFramer, AplipackEnquadraPelaMensagemDe25Caracteres)
{
    const QByteArray m1 = "xxAB12345y000123005x01.25";
    const QByteArray m2 = "xxAB12346y000124005x02.50";
    const QByteArray naoLido = "xxNO LEIDO000000000x00.00";
    const QByteArray naoLidoSemPeso = "xxxxxxxxNO LEIDOxxxxxxxxx";
    const struct {
        const char *caso;
        QList<QByteArray> pedacos;
        QStringList esperados;
        QByteArray ignorados;
    } casos[] = {
        {"NO LEIDO in the middle of its message", {naoLido + m1}, {"xxNO LEIDO000000000x00.00", m1}, ""},
        {"NO LEIDO in pieces", {naoLido.left(6), naoLido.mid(6, 3), naoLido.mid(9) + m1}, {"xxNO LEIDO000000000x00.00", m1}, ""},
        {"one stray byte before two messages", {"?" + m1 + m2}, {m1, m2}, "?"},
        {"stray bytes between messages", {m1 + "#$" + m2}, {m1, m2}, "#$"},
        {"a line end after each message", {m1 + "\r\n" + m2 + "\r\n"}, {m1, m2}, ""},
        {"a stray byte before NO LEIDO across the cut", {"?" + naoLido.left(20), naoLido.mid(20) + m2}, {naoLido, m2}, "?"},
        {"NO LEIDO without a weight", {naoLidoSemPeso + m1}, {"xxxxxxxxNO LEIDOxxxxxxxxx", m1}, ""},
        {"a message whose first positions are blank", {"  AB12345 000123005 01.25"}, {"  AB12345 000123005 01.25"}, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TextFramer framer(Protocol::Aplipack);
        QStringList saida;
        QByteArray ignorados;
        for (const QByteArray &p : c.pedacos) {
            saida += textos(framer.feed(p));
            ignorados += framer.takeSkipped();
        }
        EXPECT_EQ(saida, c.esperados);
        EXPECT_EQ(ignorados, c.ignorados);
        EXPECT_FALSE(framer.takeQuiet());
    }
}

TEST(TextFramer, OQueNaoTemFimEsperaOSilencio)
{
    TextFramer framer(Protocol::Torfresma);
    EXPECT_TRUE(framer.feed("0000001010").isEmpty());
    EXPECT_TRUE(framer.feed("001050025R").isEmpty());
    EXPECT_TRUE(framer.hasPending());
    const std::optional<TextFramer::Text> resto = framer.takeQuiet();
    ASSERT_TRUE(resto);
    EXPECT_EQ(resto->text, QStringLiteral("0000001010001050025R"));
    EXPECT_FALSE(framer.hasPending());
    // Only blanks pending: nothing.
    EXPECT_TRUE(framer.feed("  \r").isEmpty());
    EXPECT_FALSE(framer.takeQuiet());
    // After the gap the stream starts again from nothing.
    EXPECT_EQ(textos(framer.feed(caixa1)), QStringList{caixa1});
}

TEST(TextFramer, BytesSemFimAlemDoLimiteSaoRecusadosUmaVez)
{
    TextFramer framer(Protocol::Torfresma, 1000);
    QList<TextFramer::Text> saida = framer.feed(caixa1 + QByteArray(600, 'x'));
    ASSERT_EQ(saida.size(), 1);
    EXPECT_EQ(saida[0].text, QString::fromLatin1(caixa1));
    saida = framer.feed(QByteArray(600, 'y'));
    ASSERT_EQ(saida.size(), 1);
    EXPECT_FALSE(saida[0].refusal.isEmpty());
    EXPECT_EQ(saida[0].text, QString(600, QLatin1Char('x')) + QString(600, QLatin1Char('y')));
    EXPECT_FALSE(framer.hasPending());
    // Nothing after it is read: not even a whole box.
    EXPECT_TRUE(framer.feed(caixa2).isEmpty());
    EXPECT_FALSE(framer.takeQuiet());

    // The refused bytes keep no more than a log row holds.
    TextFramer padrao(Protocol::WRAutomacao);
    saida = padrao.feed(QByteArray(200000, '7'));
    ASSERT_EQ(saida.size(), 1);
    EXPECT_FALSE(saida[0].refusal.isEmpty());
    EXPECT_EQ(saida[0].text.size(), TextFramer::larguraColuna);
}

TEST(TextFramer, MuitosTextosNumaLeituraGrande)
{
    TextFramer framer(Protocol::Torfresma);
    QByteArray leitura;
    for (int i = 0; i < 2000; ++i)
        leitura += caixa1;
    const QList<TextFramer::Text> saida = framer.feed(leitura);
    EXPECT_EQ(saida.size(), 2000);
    EXPECT_FALSE(framer.hasPending());
}

TEST(TextoCaixa, DizPorQueUmTextoNaoEhCaixa)
{
    EXPECT_FALSE(texto_caixa::lerTextoCaixa(QString::fromLatin1(caixa1)).motivoNaoCaixa);
    // The weight's value is the refusal's business (ERROR_0002), not the shape's.
    EXPECT_FALSE(texto_caixa::lerTextoCaixa(QStringLiteral("0000001010001020001R1005%00000g")).motivoNaoCaixa);
    EXPECT_FALSE(texto_caixa::lerTextoCaixa(QStringLiteral("0000001010001020001R1005%1x5g")).motivoNaoCaixa);
    // So is a pre-label that is not a number (ERROR_0004), and blanks the
    // cycle's conversion takes.
    EXPECT_FALSE(texto_caixa::lerTextoCaixa(QStringLiteral("0000001010001O20001R1005%12345g")).motivoNaoCaixa);
    EXPECT_FALSE(texto_caixa::lerTextoCaixa(QStringLiteral("      1010001020001R10 5%12345g")).motivoNaoCaixa);
    const struct {
        QString texto;
        QString motivo;
    } casos[] = {
        {QStringLiteral("ABCDEFGHI1020003R1005%12345g"), QStringLiteral("'ABCDEFGHI' não é um número inteiro válido")},
        {QStringLiteral("0000001010001020001R10x5%12345g"), QStringLiteral("'x5' não é um número inteiro válido")},
        {QStringLiteral("0000001010"), QStringLiteral("texto incompleto de 10 caracteres, sem o peso terminado em \"g\"")},
        {QStringLiteral("0000001010001020001R1005%12345"), QStringLiteral("texto incompleto de 30 caracteres, sem o peso terminado em \"g\"")},
        {QString(4001, QLatin1Char('1')), QStringLiteral("texto de 4001 caracteres, mais que os 4000 de uma caixa")},
    };
    for (const auto &c : casos)
        EXPECT_EQ(texto_caixa::lerTextoCaixa(c.texto).motivoNaoCaixa.value_or(QString()), c.motivo) << qPrintable(c.texto.left(40));

    // A text a PLC handed whole in its tags: only its numbers are checked;
    // a short text keeps its own refusals.
    EXPECT_FALSE(texto_caixa::lerTextoCaixa(QStringLiteral("01")).motivoNumerosInvalidos);
    EXPECT_EQ(texto_caixa::lerTextoCaixa(QStringLiteral("00000A101")).motivoNumerosInvalidos.value_or(QString()),
              QStringLiteral("'00000A101' não é um número inteiro válido"));
}

} // namespace

// Each field of a box text as the cycle's steps take it: the numbers that do
// not convert have no value, and their step refuses at its own turn.
TEST(TextoCaixa, LeCadaCampoDoTexto)
{
    const TCaixaLida lida = texto_caixa::lerTextoCaixa(QString::fromLatin1(caixa1));
    EXPECT_EQ(lida.produto, 101);
    EXPECT_EQ(lida.preEtiqueta, QStringLiteral("0001020001"));
    EXPECT_EQ(lida.temperatura, QStringLiteral("R"));
    EXPECT_EQ(lida.tipoLinha, QStringLiteral("1"));
    EXPECT_EQ(lida.pecas, 5);
    EXPECT_EQ(lida.gramas, 12345.0);

    const TCaixaLida invalida = texto_caixa::lerTextoCaixa(QStringLiteral("ABCDEFGHI0001020001R10x5%1y5g"));
    EXPECT_FALSE(invalida.produto);
    EXPECT_EQ(invalida.produtoLido, QStringLiteral("ABCDEFGHI"));
    EXPECT_FALSE(invalida.pecas);
    EXPECT_EQ(invalida.pecasLidas, QStringLiteral("x5"));
    EXPECT_FALSE(invalida.gramas);
    // The product is named first, as the cycle converts it first.
    EXPECT_EQ(invalida.motivoNumerosInvalidos.value_or(QString()), QStringLiteral("'ABCDEFGHI' não é um número inteiro válido"));

    // Blank pieces are no number for the item check, though the shape lets
    // them through (the piece-count refusal is the step's).
    const TCaixaLida semPecas = texto_caixa::lerTextoCaixa(QString());
    EXPECT_FALSE(semPecas.pecas);
    EXPECT_FALSE(semPecas.motivoNumerosInvalidos);
}

// A box its link read is logged with the text it would have come as: the
// writing gives back, byte for byte, a text whose weight is written as the
// station writes grams, and the code alone for a box not weighed.
TEST(TextoCaixa, EscreveOTextoQueLeu)
{
    for (const QString &texto : {QString::fromLatin1(caixa1), QString::fromLatin1(caixa2),
                                 QStringLiteral("0000001230000004567R1005%1250g"), QStringLiteral("0000001010001019005R1005%723.5g"),
                                 QStringLiteral("000007101000007100111005 20500g"), QStringLiteral("000007101000007100111005 "),
                                 QStringLiteral("0000001010001020001R10x5%0g")})
        EXPECT_EQ(texto_caixa::escreverTextoCaixa(texto_caixa::lerTextoCaixa(texto)), texto);
}
