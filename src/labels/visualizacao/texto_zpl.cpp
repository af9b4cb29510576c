#include "labels/visualizacao/texto_zpl.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTransform>
#include <optional>

namespace {

// Glyph outlines are taken at this size, one em, and scaled to the cell, so
// any cell size keeps the same shapes.
constexpr int TamanhoReferencia = 1000;

// The printer's font 0 is a Helvetica-design bold condensed: its advances are
// the design's published bold widths (thousandths of an em, ASCII 32 to 126)
// condensed to 85 %, the condensing taken from a measured label (a 32-letter
// product line at w = 40 ends 650 dots after its origin). An accented letter
// advances as its base letter.
const short LargurasNegrito[95] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, // space to /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, // 0 to ?
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778, // @ to O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556, // P to _
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611, // ` to o
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584,      // p to ~
};
constexpr double Condensacao = 0.85;

std::optional<double> LarguraTabelada(QChar c)
{
    if (c.decompositionTag() == QChar::Canonical)
        c = c.decomposition().front();
    if (c.unicode() < 32 || c.unicode() > 126)
        return std::nullopt;
    return LargurasNegrito[c.unicode() - 32] * Condensacao * TamanhoReferencia / 1000;
}

// A stand-in font, bold, at the reference size, its outlines unhinted.
QFont FonteReferencia(const QString &familia)
{
    QFont fonte(familia);
    fonte.setBold(true);
    fonte.setPixelSize(TamanhoReferencia);
    fonte.setHintingPreference(QFont::PreferNoHinting);
    return fonte;
}

// The stand-in of the printer's font, DejaVu Sans Condensed Bold, measured
// once: the common vertical extent of the Latin-1 letters, and how much
// narrower than the stand-in the printer's font runs over ASCII, which sizes
// the glyphs the table does not give.
struct TMedidasFonte {
    QFont fonte;
    double topo = 0;
    double base = 0;
    double fatorSemTabela = 1;
};

const TMedidasFonte &Medidas()
{
    static const TMedidasFonte medidas = [] {
        TMedidasFonte m;
        m.fonte = FonteReferencia(QStringLiteral("DejaVu Sans Condensed"));
        QString latin1;
        for (char16_t c = 0x21; c <= 0xFF; ++c) {
            if (c < 0x7F || c > 0xA0)
                latin1 += QChar(c);
        }
        QPainterPath contorno;
        contorno.addText(QPointF(0, 0), m.fonte, latin1);
        m.topo = contorno.boundingRect().top();
        m.base = contorno.boundingRect().bottom();
        const QFontMetricsF metricas(m.fonte);
        double tabelada = 0, substituta = 0;
        for (char16_t c = 32; c <= 126; ++c) {
            tabelada += *LarguraTabelada(QChar(c));
            substituta += metricas.horizontalAdvance(QChar(c));
        }
        m.fatorSemTabela = tabelada / substituta;
        return m;
    }();
    return medidas;
}

// One line of text in a cell: its outline at the reference size, each glyph
// of the stand-in narrowed or widened to the printer font's advance, and the
// scale that brings it to the cell. The printer does not kern.
class TLinhaTexto {
public:
    TLinhaTexto(const QString &texto, const TFonteZPL &fonte)
    {
        const TMedidasFonte &m = Medidas();
        const QFontMetricsF metricas(m.fonte);
        m_escalaX = double(fonte.largura) / TamanhoReferencia;
        m_escalaY = double(fonte.altura) / (m.base - m.topo);
        m_topo = m.topo;
        double x = 0;
        for (const QChar c : texto) {
            const double natural = metricas.horizontalAdvance(c);
            const double avanco = LarguraTabelada(c).value_or(natural * m.fatorSemTabela);
            QPainterPath glifo;
            glifo.addText(QPointF(0, 0), m.fonte, QString(c));
            m_contorno.addPath(QTransform::fromTranslate(x, 0).scale(natural > 0 ? avanco / natural : 1, 1).map(glifo));
            x += avanco;
        }
        // A glyph reaching left of its origin is moved into the field.
        const QRectF limites = m_contorno.boundingRect();
        m_recuo = std::min(0.0, limites.left());
        m_largura = std::max(x, limites.right()) - m_recuo;
    }

    // The line's width in dots, as its advance runs.
    double largura() const { return m_largura * m_escalaX; }

    void desenhar(QPainter &pintor, double x, double topo) const
    {
        pintor.save();
        pintor.translate(x, topo);
        pintor.scale(m_escalaX, m_escalaY);
        pintor.translate(-m_recuo, -m_topo);
        pintor.fillPath(m_contorno, Qt::black);
        pintor.restore();
    }

private:
    QPainterPath m_contorno;
    double m_escalaX = 1;
    double m_escalaY = 1;
    double m_topo = 0;
    double m_recuo = 0;
    double m_largura = 0;
};

// Font A's cell in dots at magnification 1: capitals 7 dots above the
// baseline, descenders 2 below, 6 dots from one character to the next.
constexpr int FonteAAcimaDaBase = 7;
constexpr int FonteAAltura = 9;
constexpr int FonteAAvanco = 6;

// The stand-in of font A, DejaVu Sans Mono Bold (a monospaced sans of strokes
// as heavy as the bitmap's), measured once: the height of its capitals and
// digits, and its advance.
struct TMedidasFonteA {
    QFont fonte;
    double altura = 1;
    double avanco = 1;
};

const TMedidasFonteA &MedidasFonteA()
{
    static const TMedidasFonteA medidas = [] {
        TMedidasFonteA m;
        m.fonte = FonteReferencia(QStringLiteral("DejaVu Sans Mono"));
        // Round digits rise past the capitals' line: all stay in the cell.
        QPainterPath acimaDaBase;
        acimaDaBase.addText(QPointF(0, 0), m.fonte, QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
        m.altura = -acimaDaBase.boundingRect().top();
        m.avanco = QFontMetricsF(m.fonte).horizontalAdvance(QLatin1Char('0'));
        return m;
    }();
    return medidas;
}

int Arredondar(double valor)
{
    return int(std::ceil(valor));
}

// Greedy wrapping at blanks; a word longer than a line is cut where it
// reaches the end of the line.
QStringList Quebrar(const QString &texto, const TFonteZPL &fonte, int largura)
{
    if (largura <= 0)
        return texto.split(QStringLiteral("\\&"));
    const auto cabe = [&](const QString &linha) { return TLinhaTexto(linha, fonte).largura() <= largura; };
    QStringList linhas;
    for (const QString &paragrafo : texto.split(QStringLiteral("\\&"))) {
        QString linha;
        for (const QString &palavra : paragrafo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString junto = linha.isEmpty() ? palavra : linha + QLatin1Char(' ') + palavra;
            if (cabe(junto)) {
                linha = junto;
                continue;
            }
            if (!linha.isEmpty())
                linhas.append(linha);
            linha = palavra;
            while (linha.size() > 1 && !cabe(linha)) {
                qsizetype n = linha.size() - 1;
                while (n > 1 && !cabe(linha.left(n)))
                    --n;
                linhas.append(linha.left(n));
                linha = linha.mid(n);
            }
        }
        linhas.append(linha);
    }
    return linhas;
}

} // namespace

TElementoZPL CampoTexto(const QString &texto, const TFonteZPL &fonte)
{
    const auto linha = std::make_shared<TLinhaTexto>(texto, fonte);
    return {QSize(Arredondar(linha->largura()), fonte.altura),
            [linha](QPainter &pintor) { linha->desenhar(pintor, 0, 0); }};
}

TElementoZPL CampoTextoEmBloco(const QString &texto, const TFonteZPL &fonte, const TBlocoZPL &bloco)
{
    const int linhas = std::max(1, bloco.linhas);
    QList<std::shared_ptr<TLinhaTexto>> quebradas;
    int larguraBloco = bloco.largura;
    for (const QString &linha : Quebrar(texto, fonte, bloco.largura)) {
        quebradas.append(std::make_shared<TLinhaTexto>(linha, fonte));
        if (bloco.largura <= 0)
            larguraBloco = std::max(larguraBloco, Arredondar(quebradas.last()->largura()));
    }
    const int passo = fonte.altura + bloco.espacamento;
    const QSize tamanho(larguraBloco, std::max(fonte.altura, linhas * fonte.altura + (linhas - 1) * bloco.espacamento));
    return {tamanho, [quebradas, linhas, passo, larguraBloco, bloco](QPainter &pintor) {
                for (int i = 0; i < quebradas.size(); ++i) {
                    const TLinhaTexto &linha = *quebradas[i];
                    double x = 0;
                    if (bloco.justificacao == 'C')
                        x = (larguraBloco - linha.largura()) / 2;
                    else if (bloco.justificacao == 'R')
                        x = larguraBloco - linha.largura();
                    linha.desenhar(pintor, std::max(0.0, x), std::min(i, linhas - 1) * passo);
                }
            }};
}

TElementoZPL CampoTextoCentralizado(const QString &texto, const TFonteZPL &fonte, int largura)
{
    const auto linha = std::make_shared<TLinhaTexto>(texto, fonte);
    const int larguraCampo = std::max(largura, Arredondar(linha->largura()));
    return {QSize(larguraCampo, fonte.altura), [linha, larguraCampo](QPainter &pintor) {
                linha->desenhar(pintor, (larguraCampo - linha->largura()) / 2, 0);
            }};
}

TElementoZPL CampoTextoFonteACentralizado(const QString &texto, int ampliacao, int largura)
{
    const TMedidasFonteA &m = MedidasFonteA();
    QPainterPath contorno;
    contorno.addText(QPointF(0, 0), m.fonte, texto);
    const double escalaX = double(FonteAAvanco * ampliacao) / m.avanco;
    const double escalaY = double(FonteAAcimaDaBase * ampliacao) / m.altura;
    const int larguraTexto = int(texto.size()) * FonteAAvanco * ampliacao;
    const int larguraCampo = std::max(largura, larguraTexto);
    const double x = (larguraCampo - larguraTexto) / 2.0;
    return {QSize(larguraCampo, FonteAAltura * ampliacao), [contorno, escalaX, escalaY, x, ampliacao](QPainter &pintor) {
                pintor.save();
                pintor.translate(x, FonteAAcimaDaBase * ampliacao);
                pintor.scale(escalaX, escalaY);
                pintor.fillPath(contorno, Qt::black);
                pintor.restore();
            }};
}
