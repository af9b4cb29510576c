// The label preview draws a label the way the printer would: each field only
// inside the cell its origin, font size and field block give it, text decoded
// by the label's character set, and barcodes a scanner (ZXing) reads back.
#include "labels/visualizacao/renderizacao_zpl.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <ZXing/ReadBarcode.h>
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>

namespace {

QImage Renderizar(const QByteArray &zpl)
{
    const QList<TEtiquetaRenderizada> etiquetas = RenderizarEtiquetasZPL(zpl);
    EXPECT_EQ(etiquetas.size(), 1);
    return etiquetas.isEmpty() ? QImage() : etiquetas.first().imagem.convertToFormat(QImage::Format_Grayscale8);
}

// A 600 x 400 dot label around the fields.
QImage Etiqueta(const QByteArray &campos)
{
    return Renderizar("^XA^PW600^LL400" + campos + "^XZ");
}

bool Tinta(const QImage &imagem, int x, int y)
{
    return imagem.constScanLine(y)[x] < 128;
}

// Bounding rectangle of the inked dots inside the area.
QRect TintaEm(const QImage &imagem, const QRect &area)
{
    QRect tinta;
    const QRect dentro = area & imagem.rect();
    for (int y = dentro.top(); y <= dentro.bottom(); ++y) {
        for (int x = dentro.left(); x <= dentro.right(); ++x) {
            if (Tinta(imagem, x, y))
                tinta |= QRect(x, y, 1, 1);
        }
    }
    return tinta;
}

int TintaFora(const QImage &imagem, const QList<QRect> &caixas)
{
    int pontos = 0;
    for (int y = 0; y < imagem.height(); ++y) {
        for (int x = 0; x < imagem.width(); ++x) {
            const bool dentro = std::any_of(caixas.begin(), caixas.end(), [&](const QRect &c) { return c.contains(x, y); });
            pontos += !dentro && Tinta(imagem, x, y);
        }
    }
    return pontos;
}

// Case names as test names: letters and digits, blanks as underscores.
template <typename Caso>
std::string NomeDoCaso(const ::testing::TestParamInfo<Caso> &info)
{
    std::string nome = info.param.nome;
    std::replace(nome.begin(), nome.end(), ' ', '_');
    std::erase_if(nome, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '_'; });
    return nome;
}

struct TCampoEsperado {
    QRect caixa;
    // The least extent of the field's ink, so a field drawn too small (or
    // not at all) fails as well as one drawn too large.
    QSize tintaMinima;
};

struct TCasoCampos {
    const char *nome;
    QByteArray campos;
    QList<TCampoEsperado> esperados;
};

// A text of n characters in a cell of h by w dots: n * w wide, h tall; a
// field block: its width, and its lines of h plus the spacing.
const TCasoCampos casosCampos[] = {
    {"uma linha", "^FO20,30^A0N,40,40^FDPeso 12,5 kg^FS", {{QRect(20, 30, 12 * 40, 40), QSize(150, 28)}}},
    {"celula estreita", "^FO20,30^A0N,40,16^FDPeso 12,5 kg^FS", {{QRect(20, 30, 12 * 16, 40), QSize(60, 28)}}},
    {"bloco quebrado em linhas", "^FO10,10^A0N,30,30^FB260,3,6,L^FDCaixa recusada por peso fora do limite^FS",
     {{QRect(10, 10, 260, 3 * 30 + 2 * 6), QSize(150, 30 + 6 + 20)}}},
    {"bloco centralizado", "^FO100,10^A0N,20,20^FB300,2,0,C^FDmeio^FS", {{QRect(100, 10, 300, 40), QSize(34, 10)}}},
    {"inicio da etiqueta e fonte padrao", "^LH40,50^CF0,36^FO10,10^FDAbc^FS",
     {{QRect(50, 60, 3 * 36, 36), QSize(50, 20)}}},
    {"girado", "^FO100,20^A0R,30,30^FDRota^FS", {{QRect(100, 20, 30, 4 * 30), QSize(16, 50)}}},
    {"invertido", "^FO100,20^A0I,30,30^FDRota^FS", {{QRect(100, 20, 4 * 30, 30), QSize(50, 16)}}},
    {"acentos e descendentes", "^CI28^FO10,10^A0N,40,40^FDÁÉÇ ãõ jgpq^FS",
     {{QRect(10, 10, 11 * 40, 40), QSize(200, 32)}}},
    {"dois campos", "^FO10,10^A0N,20,20^FDum^FS^FO10,200^A0N,50,25^FDdois^FS",
     {{QRect(10, 10, 2 * 20, 20), QSize(15, 10)}, {QRect(10, 200, 4 * 25, 50), QSize(40, 30)}}},
    {"caixa e linha", "^FO10,10^GB100,50,3^FS^FO10,100^GB200,0,4^FS",
     {{QRect(10, 10, 100, 50), QSize(100, 50)}, {QRect(10, 100, 200, 4), QSize(200, 4)}}},
};

class CamposNaCaixa : public ::testing::TestWithParam<TCasoCampos> {};

TEST_P(CamposNaCaixa, InkFallsInsideEachFieldsBoxAndNowhereElse)
{
    const TCasoCampos &caso = GetParam();
    const QImage imagem = Etiqueta(caso.campos);
    ASSERT_EQ(imagem.size(), QSize(600, 400));
    QList<QRect> caixas;
    for (const TCampoEsperado &esperado : caso.esperados) {
        const QRect tinta = TintaEm(imagem, esperado.caixa);
        EXPECT_GE(tinta.width(), esperado.tintaMinima.width()) << caso.nome;
        EXPECT_GE(tinta.height(), esperado.tintaMinima.height()) << caso.nome;
        caixas.append(esperado.caixa);
    }
    EXPECT_EQ(TintaFora(imagem, caixas), 0) << caso.nome;
}

INSTANTIATE_TEST_SUITE_P(LabelPreview, CamposNaCaixa, ::testing::ValuesIn(casosCampos), NomeDoCaso<TCasoCampos>);

TEST(LabelPreview, AccentedTextIsDrawnAsCharactersNotAsItsUtf8Bytes)
{
    const QImage utf8 = Etiqueta("^CI28^FO10,10^A0N,40,40^FDAção^FS");
    const QImage hex = Etiqueta("^CI28^FO10,10^A0N,40,40^FH^FDA_C3_A7_C3_A3o^FS");
    const QImage windows1252 = Etiqueta("^FO10,10^A0N,40,40^FDA\xE7\xE3o^FS");
    const QImage bytesComoLetras = Etiqueta("^FO10,10^A0N,40,40^FDAção^FS");
    const QImage semAcentos = Etiqueta("^CI28^FO10,10^A0N,40,40^FDAcao^FS");

    EXPECT_EQ(utf8, hex);
    EXPECT_EQ(utf8, windows1252);
    // Without ^CI28 the same bytes are four letters plus two: wider ink.
    EXPECT_NE(utf8, bytesComoLetras);
    EXPECT_LT(TintaEm(utf8, utf8.rect()).width(), TintaEm(bytesComoLetras, bytesComoLetras.rect()).width());
    // The cedilla is drawn: ink below the plain letters' baseline.
    EXPECT_GT(TintaEm(utf8, utf8.rect()).bottom(), TintaEm(semAcentos, semAcentos.rect()).bottom());
}

// Read as a scanner aimed at the symbol: the inked area and a quiet zone.
QString Ler(const QImage &etiqueta, ZXing::BarcodeFormat formato)
{
    const QImage imagem = etiqueta.copy(TintaEm(etiqueta, etiqueta.rect()).adjusted(-20, -20, 20, 20));
    ZXing::DecodeHints dicas;
    dicas.setFormats(formato);
    dicas.setTryHarder(true);
    dicas.setTryRotate(true);
    const ZXing::ImageView vista(imagem.constBits(), imagem.width(), imagem.height(), ZXing::ImageFormat::Lum,
                                 int(imagem.bytesPerLine()));
    const ZXing::Result lido = ZXing::ReadBarcode(vista, dicas);
    return lido.isValid() ? QString::fromStdString(lido.text()) : QStringLiteral("(não lido)");
}

struct TCasoCodigo {
    const char *nome;
    QByteArray campo;
    ZXing::BarcodeFormat formato;
    QString dados;
};

const TCasoCodigo casosCodigo[] = {
    {"code 128 numerico", "^BY2^BCN,100,Y,N,N^FD0001011020001^FS", ZXing::BarcodeFormat::Code128,
     QStringLiteral("0001011020001")},
    {"code 128 texto", "^BY2^BCN,80,N^FDCX-1020001 lote A^FS", ZXing::BarcodeFormat::Code128,
     QStringLiteral("CX-1020001 lote A")},
    {"code 128 girado", "^BY2^BCR,90,Y^FD1020001^FS", ZXing::BarcodeFormat::Code128, QStringLiteral("1020001")},
    {"ean 13 com digito calculado", "^BY2^BEN,100,Y,N^FD590123412345^FS", ZXing::BarcodeFormat::EAN13,
     QStringLiteral("5901234123457")},
    {"datamatrix", "^BXN,6,200^FDCAIXA 1020001 PESO 12,345^FS", ZXing::BarcodeFormat::DataMatrix,
     QStringLiteral("CAIXA 1020001 PESO 12,345")},
    {"qr automatico", "^BQN,2,5^FDQA,https://exemplo.com.br/caixa/1020001^FS", ZXing::BarcodeFormat::QRCode,
     QStringLiteral("https://exemplo.com.br/caixa/1020001")},
    {"qr acentuado em utf-8", "^CI28^BQN,2,5^FDHM,B0016Coração bovino^FS", ZXing::BarcodeFormat::QRCode,
     QStringLiteral("Coração bovino")},
};

class CodigoLido : public ::testing::TestWithParam<TCasoCodigo> {};

TEST_P(CodigoLido, ScannerReadsBackTheFieldData)
{
    const TCasoCodigo &caso = GetParam();
    const TEtiquetaRenderizada etiqueta = RenderizarEtiquetasZPL("^XA^PW600^LL400^FO40,40" + caso.campo + "^XZ").first();
    EXPECT_TRUE(etiqueta.avisos.isEmpty()) << etiqueta.avisos.join(u'\n').toStdString();
    EXPECT_EQ(Ler(etiqueta.imagem.convertToFormat(QImage::Format_Grayscale8), caso.formato), caso.dados) << caso.nome;
}

INSTANTIATE_TEST_SUITE_P(LabelPreview, CodigoLido, ::testing::ValuesIn(casosCodigo), NomeDoCaso<TCasoCodigo>);

// Code 128 as the printer encodes ^BC: every symbol (start, data, check)
// is 11 modules and the stop 13, bars from the field origin with no quiet
// zone. Without a start code the data is subset B, one symbol a character;
// subset C holds two digits a symbol, and a digit left over costs a change
// to B and itself.
int ModulosCode128(int simbolosDeDados)
{
    return 11 * (1 + simbolosDeDados + 1) + 13;
}

struct TCasoCode128 {
    const char *nome;
    QByteArray campo;
    int modulo;
    int simbolosDeDados;
    QString lido;
};

const TCasoCode128 casosCode128[] = {
    {"17 digitos sem codigo de inicio", "^BY2^BCN,100,N^FD00010200000000001", 2, 17,
     QStringLiteral("00010200000000001")},
    {"12 digitos sem codigo de inicio", "^BY2^BCN,100,N^FD000101020001", 2, 12, QStringLiteral("000101020001")},
    {"inicio C com 16 digitos", "^BY2^BCN,100,N^FD>;0001020000000001", 2, 16 / 2,
     QStringLiteral("0001020000000001")},
    {"inicio C com 17 digitos", "^BY2^BCN,100,N^FD>;00010200000000001", 2, 16 / 2 + 1 + 1,
     QStringLiteral("00010200000000001")},
    {"inicio B declarado", "^BY3^BCN,100,N^FD>:1020001", 3, 7, QStringLiteral("1020001")},
    {"inicio A", "^BY2^BCN,100,N^FD>9CX-102", 2, 6, QStringLiteral("CX-102")},
    {"troca para C no meio", "^BY2^BCN,100,N^FD>:CX>5102030", 2, 2 + 1 + 3, QStringLiteral("CX102030")},
    {"automatico com 16 digitos", "^BY2^BCN,100,N,N,N,A^FD0001020000000001", 2, 16 / 2,
     QStringLiteral("0001020000000001")},
    {"automatico com 17 digitos", "^BY2^BCN,100,N,N,N,A^FD00010200000000001", 2, 1 + 1 + 16 / 2,
     QStringLiteral("00010200000000001")},
    // Two letters in B, a digit in B so the six left pair up, the change, three pairs.
    {"automatico com letras e digitos", "^BY2^BCN,100,N,N,N,A^FDCX1020001", 2, 2 + 1 + 1 + 3,
     QStringLiteral("CX1020001")},
};

class LarguraCode128 : public ::testing::TestWithParam<TCasoCode128> {};

TEST_P(LarguraCode128, BarsSpanTheModulesOfThePrintersEncodingAndScan)
{
    const TCasoCode128 &caso = GetParam();
    const TEtiquetaRenderizada etiqueta = RenderizarEtiquetasZPL("^XA^PW1200^LL300^FO40,40" + caso.campo + "^FS^XZ").first();
    EXPECT_TRUE(etiqueta.avisos.isEmpty()) << etiqueta.avisos.join(u'\n').toStdString();
    const QImage imagem = etiqueta.imagem.convertToFormat(QImage::Format_Grayscale8);
    EXPECT_EQ(TintaEm(imagem, imagem.rect()), QRect(40, 40, ModulosCode128(caso.simbolosDeDados) * caso.modulo, 100))
        << caso.nome;
    EXPECT_EQ(Ler(imagem, ZXing::BarcodeFormat::Code128), caso.lido) << caso.nome;
}

INSTANTIATE_TEST_SUITE_P(LabelPreview, LarguraCode128, ::testing::ValuesIn(casosCode128), NomeDoCaso<TCasoCode128>);

TEST(LabelPreview, Code128DataNoSubsetHoldsAndAModeNotDrawnAreReported)
{
    const QList<TEtiquetaRenderizada> etiquetas = RenderizarEtiquetasZPL(
        "^XA^CI28^PW600^LL300^FO40,40^BCN,100,N^FDCoração^FS^XZ^XA^PW600^LL300^FO40,40^BCN,100,N,N,N,D^FD1020001^FS^XZ");
    ASSERT_EQ(etiquetas.size(), 2);
    ASSERT_EQ(etiquetas[0].avisos.size(), 1);
    EXPECT_TRUE(etiquetas[0].avisos[0].startsWith(QStringLiteral("^BC \"Coração\": "))) << etiquetas[0].avisos[0].toStdString();
    EXPECT_EQ(etiquetas[1].avisos, QStringList(QStringLiteral("^BC: modo D desenhado como N")));
}

// Font 0 advances each character by its width in a Helvetica-design bold
// (thousandths of an em, the design's published widths) condensed to 85 %,
// times the ^A width w; the height does not change it. Ink stops short of
// the advance by the first and last glyphs' side bearings.
double LarguraPelaRegra(const QString &texto, int w)
{
    static const QMap<QChar, int> negrito = {
        {u' ', 278}, {u'-', 333}, {u'.', 278}, {u':', 333}, {u'0', 556}, {u'1', 556}, {u'2', 556},
        {u'4', 556}, {u'5', 556}, {u'8', 556}, {u'A', 722}, {u'B', 722}, {u'C', 722}, {u'D', 722},
        {u'E', 667}, {u'F', 611}, {u'I', 278}, {u'L', 611}, {u'N', 722}, {u'O', 778}, {u'P', 667},
        {u'R', 722}, {u'S', 667}, {u'T', 611}, {u'U', 722}, {u'V', 667}, {u'X', 667}, {u'a', 556}, {u'd', 611},
        {u'e', 556}, {u'g', 611}, {u'i', 278}, {u'k', 556}, {u'l', 278}, {u'o', 611}, {u'q', 611},
        {u's', 556}, {u'u', 611}};
    double milesimos = 0;
    for (const QChar c : texto) {
        EXPECT_TRUE(negrito.contains(c)) << QString(c).toStdString();
        milesimos += negrito.value(c);
    }
    return w * 0.85 * milesimos / 1000;
}

struct TCasoFonte0 {
    const char *nome;
    QString texto;
    int altura;
    int largura;
};

const TCasoFonte0 casosFonte0[] = {
    {"produto 40 por 40", QStringLiteral("102 CONTRA-FILE BOVINO RESFRIADO"), 40, 40},
    {"produto 60 por 30", QStringLiteral("102 CONTRA-FILE BOVINO RESFRIADO"), 60, 30},
    {"peso 30 por 30", QStringLiteral("Peso liquido: 11.845 kg"), 30, 30},
    {"peso 45 por 60", QStringLiteral("Peso liquido: 11.845 kg"), 45, 60},
    {"digitos 28 por 28", QStringLiteral("0001020001"), 28, 28},
    {"digitos 84 por 42", QStringLiteral("0001020001"), 84, 42},
    {"caixa recusada 40 por 40", QStringLiteral("CAIXA RECUSADA"), 40, 40},
};

class LarguraFonte0 : public ::testing::TestWithParam<TCasoFonte0> {};

TEST_P(LarguraFonte0, TextInksTheWidthOfThePrintersFont)
{
    const TCasoFonte0 &caso = GetParam();
    const QImage imagem = Renderizar(QStringLiteral("^XA^CI28^PW1600^LL200^FO30,20^A0N,%1,%2^FD%3^FS^XZ")
                                         .arg(caso.altura)
                                         .arg(caso.largura)
                                         .arg(caso.texto)
                                         .toUtf8());
    const QRect tinta = TintaEm(imagem, imagem.rect());
    const double esperada = LarguraPelaRegra(caso.texto, caso.largura);
    EXPECT_NEAR(tinta.width(), esperada, 0.04 * esperada) << caso.nome;
    EXPECT_LE(tinta.height(), caso.altura) << caso.nome;
}

INSTANTIATE_TEST_SUITE_P(LabelPreview, LarguraFonte0, ::testing::ValuesIn(casosFonte0), NomeDoCaso<TCasoFonte0>);

// The interpretation line under a Code 128 symbol, as the printer sets it:
// without a font command, its default font A (a 9 x 5 dot cell advancing 6)
// magnified by the ^BY module width, so the demo's labels at 203, 300 and 600
// dpi get 12, 18 and 36 dots a character; after ^A or ^CF, that font. Either
// way centred on the bars and below them.
struct TCasoLegenda {
    const char *nome;
    QByteArray antes;
    int modulo;
    QString dados;
    // Ink width by the printer's rule, and the tallest the line may be.
    double largura;
    int alturaMaxima;
};

const TCasoLegenda casosLegenda[] = {
    {"fonte A modulo 2", "", 2, QStringLiteral("0001011020001"), 13 * 12 - 2, 18},
    {"fonte A modulo 3", "", 3, QStringLiteral("0001011020001"), 13 * 18 - 3, 27},
    {"fonte A modulo 6", "", 6, QStringLiteral("0001011020001"), 13 * 36 - 6, 54},
    {"fonte A modulo 2 numero curto", "", 2, QStringLiteral("1020001"), 7 * 12 - 2, 18},
    {"fonte do campo", "^A0N,30,30", 2, QStringLiteral("0001011020001"),
     LarguraPelaRegra(QStringLiteral("0001011020001"), 30), 30},
    {"fonte padrao declarada", "^CF0,24", 3, QStringLiteral("1020001"), LarguraPelaRegra(QStringLiteral("1020001"), 24), 24},
};

class LegendaCode128 : public ::testing::TestWithParam<TCasoLegenda> {};

TEST_P(LegendaCode128, InterpretationLineHasThePrintersFontSizeAndPlace)
{
    const TCasoLegenda &caso = GetParam();
    const int alturaBarras = 100;
    const QImage imagem = Renderizar("^XA^PW1600^LL400^FO40,40^BY" + QByteArray::number(caso.modulo) + caso.antes +
                                     "^BCN," + QByteArray::number(alturaBarras) + ",Y,N,N^FD" + caso.dados.toUtf8() +
                                     "^FS^XZ");
    const QRect barras = TintaEm(imagem, QRect(0, 40, imagem.width(), alturaBarras));
    const QRect linha = TintaEm(imagem, QRect(0, 40 + alturaBarras, imagem.width(), imagem.height()));
    ASSERT_FALSE(linha.isEmpty()) << caso.nome;
    EXPECT_NEAR(linha.width(), caso.largura, 0.05 * caso.largura) << caso.nome;
    EXPECT_LE(linha.height(), caso.alturaMaxima) << caso.nome;
    EXPECT_GE(linha.height(), caso.alturaMaxima / 2) << caso.nome;
    EXPECT_GE(linha.top(), 40 + alturaBarras + caso.modulo) << caso.nome;
    EXPECT_LE(linha.bottom(), 40 + alturaBarras + caso.modulo + caso.alturaMaxima) << caso.nome;
    EXPECT_NEAR(linha.center().x(), barras.center().x(), caso.modulo + 1) << caso.nome;
}

INSTANTIATE_TEST_SUITE_P(LabelPreview, LegendaCode128, ::testing::ValuesIn(casosLegenda), NomeDoCaso<TCasoLegenda>);

// A field block wraps on the printer font's widths: at 26 dots a line of 750
// holds about 62 characters of ordinary text, not the 29 full cells.
TEST(LabelPreview, FieldBlockWrapsOnThePrintersWidths)
{
    const QString frase = QStringLiteral("Peso fora do limite da embalagem cadastrada para o produto");
    const QImage imagem =
        Renderizar(("^XA^CI28^PW812^LL406^FO30,80^A0N,26,26^FB750,4,0,L^FD" + frase + "^FS^XZ").toUtf8());
    const QRect tinta = TintaEm(imagem, imagem.rect());
    EXPECT_LE(tinta.height(), 26) << "one line";
    EXPECT_GT(tinta.width(), 600);
    EXPECT_LE(tinta.right(), 30 + 750);
}

TEST(LabelPreview, EveryLabelOfTheTextIsRenderedAndWhatIsNotDrawnIsListed)
{
    const QList<TEtiquetaRenderizada> etiquetas = RenderizarEtiquetasZPL(
        "~SD20^XA^PW300^LL200^FO10,10^A0N,20,20^FDprimeira^FS^FT5,5^FDx^FS^GC50^FS^FT9,9^XZ\r\n"
        "^XA^FO10,10^BY2^BEN,50^FDLETRAS^FS^FO10,100^GB80,20,20^FS^XZ\r\n"
        "^XA^FO0,0^A0N,30,30^FDsem fim");
    ASSERT_EQ(etiquetas.size(), 3);

    EXPECT_EQ(etiquetas[0].imagem.size(), QSize(300, 200));
    EXPECT_EQ(etiquetas[0].naoSuportados, QStringList({QStringLiteral("^FT"), QStringLiteral("^GC")}));
    const QImage primeira = etiquetas[0].imagem.convertToFormat(QImage::Format_Grayscale8);
    EXPECT_FALSE(TintaEm(primeira, QRect(10, 10, 8 * 20, 20)).isEmpty());

    // Data EAN-13 cannot hold is reported; the rest of the label is drawn,
    // and without ^PW and ^LL the page is the default media, named as such.
    ASSERT_EQ(etiquetas[1].avisos.size(), 1);
    EXPECT_TRUE(etiquetas[1].avisos[0].startsWith(QStringLiteral("^BE \"LETRAS\": "))) << etiquetas[1].avisos[0].toStdString();
    EXPECT_EQ(etiquetas[0].origemTamanho, QStringLiteral("size from ^PW and ^LL"));
    EXPECT_EQ(etiquetas[1].imagem.size(), QSize(812, 609));
    EXPECT_EQ(etiquetas[1].origemTamanho, QStringLiteral("no ^PW or ^LL: default page, 4 x 3 in at 8 dots/mm"));
    const QImage segunda = etiquetas[1].imagem.convertToFormat(QImage::Format_Grayscale8);
    EXPECT_EQ(TintaEm(segunda, segunda.rect()), QRect(10, 100, 80, 20));

    EXPECT_EQ(etiquetas[2].avisos, QStringList(QStringLiteral("etiqueta sem ^XZ no fim do texto")));
    EXPECT_EQ(etiquetas[2].imagem.size(), QSize(812, 609));
    EXPECT_FALSE(TintaEm(etiquetas[2].imagem.convertToFormat(QImage::Format_Grayscale8), etiquetas[2].imagem.rect()).isEmpty());
}

TEST(LabelPreview, ADimensionTheLabelLeavesOutComesFromTheDefaultPage)
{
    const QList<TEtiquetaRenderizada> etiquetas =
        RenderizarEtiquetasZPL("^XA^PW400^FO10,10^GB50,50,2^FS^XZ^XA^LL300^FO10,10^GB50,50,2^FS^XZ");
    ASSERT_EQ(etiquetas.size(), 2);
    EXPECT_EQ(etiquetas[0].imagem.size(), QSize(400, 609));
    EXPECT_EQ(etiquetas[0].origemTamanho,
              QStringLiteral("width from ^PW, no ^LL: length of the default page, 4 x 3 in at 8 dots/mm"));
    EXPECT_EQ(etiquetas[1].imagem.size(), QSize(812, 300));
    EXPECT_EQ(etiquetas[1].origemTamanho,
              QStringLiteral("length from ^LL, no ^PW: width of the default page, 4 x 3 in at 8 dots/mm"));
}

// The demo plant's box labels, at each resolution, filled as the station
// fills them: every command drawn, the barcode readable.
TEST(LabelPreview, DemoBoxLayoutsRenderCompletelyAndTheirBarcodeReads)
{
    QFile cadastro(QStringLiteral(TALVO_SOURCE_DIR "/db/demo/20_cadastros.sql"));
    ASSERT_TRUE(cadastro.open(QIODevice::ReadOnly));
    const QString sql = QString::fromUtf8(cadastro.readAll());
    const QRegularExpression modeloCaixa(QStringLiteral("'(\\^XA[^']*CODIGO_BARRAS[^']*\\^XZ)'"));
    const QMap<QString, QString> valores = {
        {QStringLiteral("EMPRESA"), QStringLiteral("Frigorífico Demonstração Ltda")},
        {QStringLiteral("SIF"), QStringLiteral("1234")},
        {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("101")},
        {QStringLiteral("DESCRICAO"), QStringLiteral("Picanha bovina resfriada")},
        {QStringLiteral("PESO_LIQUIDO"), QStringLiteral("11.845")},
        {QStringLiteral("PESO_BRUTO"), QStringLiteral("12.345")},
        {QStringLiteral("DATA_PRODUCAO"), QStringLiteral("10/05/2025")},
        {QStringLiteral("DATA_VALIDADE"), QStringLiteral("09/06/2025")},
        {QStringLiteral("NUMERO_CAIXA"), QStringLiteral("1020001")},
        {QStringLiteral("CODIGO_BARRAS"), QStringLiteral("0001011020001")},
        {QStringLiteral("VIA"), QStringLiteral("2ª VIA")},
    };
    int modelos = 0;
    for (const QRegularExpressionMatch &modelo : modeloCaixa.globalMatch(sql)) {
        QString zpl = modelo.captured(1);
        for (auto valor = valores.begin(); valor != valores.end(); ++valor)
            zpl.replace(QStringLiteral("<<") + valor.key() + QStringLiteral(">>"), valor.value());
        ASSERT_FALSE(zpl.contains(QStringLiteral("<<"))) << zpl.toStdString();
        const TEtiquetaRenderizada etiqueta = RenderizarEtiquetasZPL(zpl.toUtf8()).first();
        EXPECT_TRUE(etiqueta.naoSuportados.isEmpty()) << etiqueta.naoSuportados.join(u' ').toStdString();
        EXPECT_TRUE(etiqueta.avisos.isEmpty()) << etiqueta.avisos.join(u'\n').toStdString();
        EXPECT_EQ(Ler(etiqueta.imagem.convertToFormat(QImage::Format_Grayscale8), ZXing::BarcodeFormat::Code128),
                  QStringLiteral("0001011020001"));
        ++modelos;
    }
    EXPECT_EQ(modelos, 3);
}

} // namespace
