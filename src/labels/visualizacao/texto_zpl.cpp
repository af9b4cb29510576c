#include "labels/visualizacao/texto_zpl.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace {

// Glyph outlines are taken at this size and scaled to the cell, so any cell
// size keeps the same shapes.
constexpr int TamanhoReferencia = 1000;

// The stand-in of the printer's bold condensed font, measured once over the
// Latin-1 letters: their common vertical extent and widest advance.
struct TMedidasFonte {
    QFont fonte;
    double topo = 0;
    double base = 0;
    double maiorAvanco = 1;
};

const TMedidasFonte &Medidas()
{
    static const TMedidasFonte medidas = [] {
        TMedidasFonte m;
        m.fonte = QFont(QStringLiteral("DejaVu Sans Condensed"));
        m.fonte.setBold(true);
        m.fonte.setPixelSize(TamanhoReferencia);
        m.fonte.setHintingPreference(QFont::PreferNoHinting);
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
        for (const QChar c : std::as_const(latin1))
            m.maiorAvanco = std::max(m.maiorAvanco, metricas.horizontalAdvance(c));
        return m;
    }();
    return medidas;
}

// One line of text in a cell: its outline at the reference size and the
// scale that brings it to the cell.
class TLinhaTexto {
public:
    TLinhaTexto(const QString &texto, const TFonteZPL &fonte)
    {
        const TMedidasFonte &m = Medidas();
        m_escalaX = double(fonte.largura) / m.maiorAvanco;
        m_escalaY = double(fonte.altura) / (m.base - m.topo);
        m_topo = m.topo;
        m_contorno.addText(QPointF(0, 0), m.fonte, texto);
        // A glyph reaching left of its origin is moved into the field.
        const QRectF limites = m_contorno.boundingRect();
        m_recuo = std::min(0.0, limites.left());
        m_largura = std::max(QFontMetricsF(m.fonte).horizontalAdvance(texto), limites.right()) - m_recuo;
    }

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
