#include "labels/visualizacao/renderizacao_zpl.h"

#include "labels/visualizacao/codigo_barras_zpl.h"
#include "labels/visualizacao/comandos_zpl.h"
#include "labels/visualizacao/texto_zpl.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringDecoder>
#include <QTransform>
#include <optional>

namespace {

// Guards the memory of a preview against a size no printer has.
constexpr int MaiorDimensao = 10000;

// The media a printer is taken to hold when a label does not state its size.
const QSize PaginaPadrao(812, 609);
const QString DescricaoPaginaPadrao = QStringLiteral("4 x 3 in at 8 dots/mm");

QString OrigemTamanho(bool largura, bool comprimento)
{
    if (largura && comprimento)
        return QStringLiteral("size from ^PW and ^LL");
    if (!largura && !comprimento)
        return QStringLiteral("no ^PW or ^LL: default page, ") + DescricaoPaginaPadrao;
    return (largura ? QStringLiteral("width from ^PW, no ^LL: length of the default page, ")
                    : QStringLiteral("length from ^LL, no ^PW: width of the default page, ")) +
           DescricaoPaginaPadrao;
}

// Commands that change how the printer runs, not what a label looks like.
const QList<QByteArray> SemEfeitoNaImagem = {"^FX", "^PQ", "^PR", "^MD", "~SD", "^MN", "^MM", "^MT"};

enum class TTipoCampo { Texto, Caixa, CodigoBarras };

struct TCaixa {
    int largura = 1;
    int altura = 1;
    int espessura = 1;
    bool branca = false;
    int arredondamento = 0;
};

// What the commands since the last ^FS said about the field being built.
struct TCampo {
    QPoint origem;
    std::optional<TFonteZPL> fonte;
    std::optional<char> orientacao;
    std::optional<TBlocoZPL> bloco;
    std::optional<char> indicadorHex;
    TTipoCampo tipo = TTipoCampo::Texto;
    QByteArray comandoCodigo;
    TCodigoBarrasZPL codigo;
    TCaixa caixa;
    QByteArray dados;
    bool temDados = false;
};

char Letra(const QByteArray &parametro, char padrao)
{
    return parametro.isEmpty() ? padrao : char(QChar::toUpper(char16_t(parametro[0])));
}

// Where an upright field of the size lands for its origin and orientation:
// the origin is always the upper-left corner of the turned field.
QTransform Posicao(QPoint origem, QSize tamanho, char orientacao)
{
    const qreal x = origem.x(), y = origem.y(), w = tamanho.width(), h = tamanho.height();
    switch (orientacao) {
    case 'R':
        return QTransform(0, 1, -1, 0, x + h, y);
    case 'I':
        return QTransform(-1, 0, 0, -1, x + w, y + h);
    case 'B':
        return QTransform(0, -1, 1, 0, x, y + w);
    default:
        return QTransform::fromTranslate(x, y);
    }
}

QByteArray DecodificarHex(const QByteArray &dados, char indicador)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < dados.size(); ++i) {
        bool ok = false;
        const int valor = dados.mid(i + 1, 2).toInt(&ok, 16);
        if (dados[i] == indicador && i + 2 < dados.size() && ok) {
            bytes.append(char(valor));
            i += 2;
        } else {
            bytes.append(dados[i]);
        }
    }
    return bytes;
}

// ^FD of a QR code: error correction level, input mode, a comma, the data;
// in manual mode a character-mode letter (and a byte count for B) leads the data.
QString DadosQr(const QString &dados, char &correcao)
{
    if (dados.size() < 3 || dados[2] != QLatin1Char(','))
        return dados;
    if (QStringLiteral("HQML").contains(dados[0]))
        correcao = char(dados[0].unicode());
    QString resto = dados.mid(3);
    if (dados[1] == QLatin1Char('M') && !resto.isEmpty())
        resto = resto.mid(resto[0] == QLatin1Char('B') ? 5 : 1);
    return resto;
}

TElementoZPL Caixa(const TCaixa &caixa)
{
    const int largura = std::max(caixa.largura, caixa.espessura);
    const int altura = std::max(caixa.altura, caixa.espessura);
    const int t = caixa.espessura;
    return {QSize(largura, altura), [=](QPainter &pintor) {
                const qreal raio = caixa.arredondamento * std::min(largura, altura) / 16.0;
                QPainterPath contorno;
                contorno.setFillRule(Qt::OddEvenFill);
                contorno.addRoundedRect(QRectF(0, 0, largura, altura), raio, raio);
                if (2 * t < largura && 2 * t < altura) {
                    const qreal raioInterno = std::max(0.0, raio - t);
                    contorno.addRoundedRect(QRectF(t, t, largura - 2 * t, altura - 2 * t), raioInterno, raioInterno);
                }
                pintor.fillPath(contorno, caixa.branca ? Qt::white : Qt::black);
            }};
}

class TInterpretador {
public:
    explicit TInterpretador(const TEtiquetaLida &etiqueta) : m_etiqueta(etiqueta) {}

    TEtiquetaRenderizada renderizar()
    {
        for (const TComandoZPL &comando : m_etiqueta.comandos)
            executar(comando);
        if (m_campo.temDados || m_campo.tipo == TTipoCampo::Caixa)
            fecharCampo();
        if (!m_etiqueta.fechada)
            m_resultado.avisos.append(QStringLiteral("etiqueta sem ^XZ no fim do texto"));
        pintar();
        return m_resultado;
    }

private:
    void executar(const TComandoZPL &c)
    {
        const QByteArray &nome = c.nome;
        if (nome == "^FO") {
            m_campo.origem = m_inicio + QPoint(c.inteiro(0, 0), c.inteiro(1, 0));
        } else if (nome == "^LH") {
            m_inicio = QPoint(c.inteiro(0, 0), c.inteiro(1, 0));
            m_campo.origem = m_inicio;
        } else if (nome == "^FW") {
            m_orientacaoPadrao = Letra(c.parametro(0), 'N');
        } else if (nome == "^A") {
            fonte(c);
        } else if (nome == "^CF") {
            const int altura = c.inteiro(1, m_fontePadrao.altura);
            m_fontePadrao = TFonteZPL{altura, c.inteiro(2, c.parametro(1).isEmpty() ? m_fontePadrao.largura : altura)};
            m_fontePadraoDeclarada = true;
        } else if (nome == "^FB") {
            m_campo.bloco = TBlocoZPL{c.inteiro(0, 0), c.inteiro(1, 1), c.inteiro(2, 0), Letra(c.parametro(3), 'L')};
        } else if (nome == "^FH") {
            m_campo.indicadorHex = c.parametros.isEmpty() ? '_' : c.parametros[0];
        } else if (nome == "^FD" || nome == "^FV") {
            m_campo.dados += c.parametros;
            m_campo.temDados = true;
        } else if (nome == "^FS") {
            fecharCampo();
        } else if (nome == "^GB") {
            m_campo.tipo = TTipoCampo::Caixa;
            const int espessura = c.inteiro(2, 1);
            m_campo.caixa = TCaixa{c.inteiro(0, espessura), c.inteiro(1, espessura), espessura,
                                   Letra(c.parametro(3), 'B') == 'W', std::clamp(c.inteiro(4, 0), 0, 8)};
        } else if (nome == "^BY") {
            m_moduloBY = c.inteiro(0, m_moduloBY);
            m_alturaBY = c.inteiro(2, m_alturaBY);
        } else if (nome == "^BC" || nome == "^BE") {
            codigoLinear(c, nome == "^BC" ? TSimbologiaZPL::Code128 : TSimbologiaZPL::Ean13);
        } else if (nome == "^BX") {
            codigoBarras(c, TSimbologiaZPL::DataMatrix);
            m_campo.codigo.modulo = c.inteiro(1, 0);
            if (!c.parametro(2).isEmpty() && c.inteiro(2, 200) != 200)
                m_resultado.avisos.append(QStringLiteral("^BX: qualidade %1 desenhada como ECC 200")
                                              .arg(QString::fromLatin1(c.parametro(2))));
        } else if (nome == "^BQ") {
            codigoBarras(c, TSimbologiaZPL::QrCode);
            m_campo.codigo.modulo = std::clamp(c.inteiro(2, 2), 1, 10);
            m_campo.codigo.correcaoQr = Letra(c.parametro(3), 'Q');
        } else if (nome == "^CI") {
            const int tabela = c.inteiro(0, 0);
            m_utf8 = tabela == 28;
            if (tabela != 0 && tabela != 27 && tabela != 28)
                naoSuportado(nome + c.parametro(0));
        } else if (nome == "^PW") {
            m_largura = c.inteiro(0, 0);
        } else if (nome == "^LL") {
            m_comprimento = c.inteiro(0, 0);
        } else if (!SemEfeitoNaImagem.contains(nome)) {
            naoSuportado(nome);
        }
    }

    // ^Afo,h,w: the font's letter, then orientation, height and width; a
    // height alone gives a square cell.
    void fonte(const TComandoZPL &c)
    {
        const char letra = c.parametros.isEmpty() ? '0' : c.parametros[0];
        const TComandoZPL resto{c.nome, c.parametros.mid(1)};
        if (!resto.parametro(0).isEmpty())
            m_campo.orientacao = Letra(resto.parametro(0), 'N');
        const int altura = resto.inteiro(1, m_fontePadrao.altura);
        m_campo.fonte = TFonteZPL{altura, resto.inteiro(2, resto.parametro(1).isEmpty() ? m_fontePadrao.largura : altura)};
        if (letra != '0')
            m_resultado.avisos.append(QStringLiteral("fonte %1 desenhada com a fonte 0").arg(QLatin1Char(letra)));
    }

    void codigoBarras(const TComandoZPL &c, TSimbologiaZPL simbologia)
    {
        m_campo.tipo = TTipoCampo::CodigoBarras;
        m_campo.comandoCodigo = c.nome;
        m_campo.codigo = TCodigoBarrasZPL();
        m_campo.codigo.simbologia = simbologia;
        m_campo.codigo.altura = m_alturaBY;
        if (!c.parametro(0).isEmpty())
            m_campo.orientacao = Letra(c.parametro(0), 'N');
    }

    // ^BCo,h,f,g,e,m and ^BEo,h,f,g: height, interpretation line, line above;
    // for Code 128 the mode.
    void codigoLinear(const TComandoZPL &c, TSimbologiaZPL simbologia)
    {
        codigoBarras(c, simbologia);
        m_campo.codigo.modulo = m_moduloBY;
        m_campo.codigo.altura = c.inteiro(1, m_alturaBY);
        m_campo.codigo.legivel = Letra(c.parametro(2), 'Y') == 'Y';
        m_campo.codigo.legivelAcima = Letra(c.parametro(3), 'N') == 'Y';
        if (simbologia != TSimbologiaZPL::Code128)
            return;
        m_campo.codigo.modoCode128 = Letra(c.parametro(5), 'N');
        if (m_campo.codigo.modoCode128 != 'N' && m_campo.codigo.modoCode128 != 'A')
            m_resultado.avisos.append(QStringLiteral("^BC: modo %1 desenhado como N").arg(QLatin1Char(m_campo.codigo.modoCode128)));
    }

    QString textoDoCampo() const
    {
        const QByteArray bytes =
            m_campo.indicadorHex ? DecodificarHex(m_campo.dados, *m_campo.indicadorHex) : m_campo.dados;
        if (m_utf8)
            return QString::fromUtf8(bytes);
        QStringDecoder windows1252("windows-1252");
        return windows1252.isValid() ? QString(windows1252.decode(bytes)) : QString::fromLatin1(bytes);
    }

    void fecharCampo()
    {
        const char orientacao = m_campo.orientacao.value_or(m_orientacaoPadrao);
        if (m_campo.tipo == TTipoCampo::Caixa) {
            colocar(Caixa(m_campo.caixa), 'N');
        } else if (m_campo.temDados && m_campo.tipo == TTipoCampo::CodigoBarras) {
            TCodigoBarrasZPL codigo = m_campo.codigo;
            // A font command before the barcode sets its interpretation line.
            if (m_campo.fonte)
                codigo.fonteLegivel = m_campo.fonte;
            else if (m_fontePadraoDeclarada)
                codigo.fonteLegivel = m_fontePadrao;
            QString dados = textoDoCampo();
            if (codigo.simbologia == TSimbologiaZPL::QrCode)
                dados = DadosQr(dados, codigo.correcaoQr);
            QString erro;
            const TElementoZPL elemento = CampoCodigoBarras(codigo, dados, erro);
            if (!erro.isEmpty())
                m_resultado.avisos.append(QString::fromLatin1(m_campo.comandoCodigo) + QStringLiteral(" \"") + dados +
                                          QStringLiteral("\": ") + erro);
            colocar(elemento, orientacao);
        } else if (m_campo.temDados) {
            const TFonteZPL fonte = m_campo.fonte.value_or(m_fontePadrao);
            colocar(m_campo.bloco ? CampoTextoEmBloco(textoDoCampo(), fonte, *m_campo.bloco)
                                  : CampoTexto(textoDoCampo(), fonte),
                    orientacao);
        }
        // A field without ^FO starts at the label home.
        m_campo = TCampo();
        m_campo.origem = m_inicio;
    }

    void colocar(const TElementoZPL &elemento, char orientacao)
    {
        if (!elemento.desenhar)
            return;
        m_colocados.append({Posicao(m_campo.origem, elemento.tamanho, orientacao), elemento});
    }

    void naoSuportado(const QByteArray &nome)
    {
        const QString texto = QString::fromLatin1(nome);
        if (!m_resultado.naoSuportados.contains(texto))
            m_resultado.naoSuportados.append(texto);
    }

    void pintar()
    {
        QSize tamanho(m_largura > 0 ? m_largura : PaginaPadrao.width(),
                      m_comprimento > 0 ? m_comprimento : PaginaPadrao.height());
        m_resultado.origemTamanho = OrigemTamanho(m_largura > 0, m_comprimento > 0);
        if (tamanho.width() > MaiorDimensao || tamanho.height() > MaiorDimensao)
            m_resultado.avisos.append(QStringLiteral("etiqueta de %1 x %2 pontos cortada em %3")
                                          .arg(tamanho.width())
                                          .arg(tamanho.height())
                                          .arg(MaiorDimensao));
        tamanho = tamanho.boundedTo(QSize(MaiorDimensao, MaiorDimensao)).expandedTo(QSize(1, 1));

        QImage imagem(tamanho, QImage::Format_RGB32);
        imagem.fill(Qt::white);
        {
            // A printer dot is either burnt or not.
            QPainter pintor(&imagem);
            pintor.setRenderHint(QPainter::Antialiasing, false);
            for (const TColocado &colocado : std::as_const(m_colocados)) {
                pintor.setTransform(colocado.posicao);
                colocado.elemento.desenhar(pintor);
            }
        }
        m_resultado.imagem = imagem.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
    }

    struct TColocado {
        QTransform posicao;
        TElementoZPL elemento;
    };

    const TEtiquetaLida &m_etiqueta;
    QPoint m_inicio;
    char m_orientacaoPadrao = 'N';
    // The printer's power-on font and barcode defaults.
    TFonteZPL m_fontePadrao;
    bool m_fontePadraoDeclarada = false;
    int m_moduloBY = 2;
    int m_alturaBY = 10;
    bool m_utf8 = false;
    int m_largura = 0;
    int m_comprimento = 0;
    TCampo m_campo;
    QList<TColocado> m_colocados;
    TEtiquetaRenderizada m_resultado;
};

} // namespace

QList<TEtiquetaRenderizada> RenderizarEtiquetasZPL(const QByteArray &zpl)
{
    QList<TEtiquetaRenderizada> etiquetas;
    for (const TEtiquetaLida &lida : LerEtiquetasZPL(zpl))
        etiquetas.append(TInterpretador(lida).renderizar());
    return etiquetas;
}
