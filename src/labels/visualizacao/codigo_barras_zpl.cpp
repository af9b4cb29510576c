#include "labels/visualizacao/codigo_barras_zpl.h"

#include "labels/visualizacao/code128_zpl.h"

#include <QBitArray>
#include <QList>
#include <QPainter>
#include <memory>
#include <zint.h>

namespace {

// libzint's symbology for those it encodes: all but Code 128.
int Simbologia(TSimbologiaZPL simbologia)
{
    switch (simbologia) {
    case TSimbologiaZPL::DataMatrix:
        return BARCODE_DATAMATRIX;
    case TSimbologiaZPL::QrCode:
        return BARCODE_QRCODE;
    default:
        return BARCODE_EANX;
    }
}

int NivelCorrecaoQr(char nivel)
{
    switch (nivel) {
    case 'L':
        return 1;
    case 'M':
        return 2;
    case 'H':
        return 4;
    default:
        return 3;
    }
}

// The symbol's modules, one row per row of the symbol, dark set.
struct TModulos {
    QList<QBitArray> linhas;
    QString textoLegivel;
};

TModulos Codificar(const TCodigoBarrasZPL &codigo, const QString &dados, QString &erro)
{
    // libzint chooses Code 128 subsets itself; the printer follows the data.
    if (codigo.simbologia == TSimbologiaZPL::Code128) {
        const TCode128 code128 = CodificarCode128(dados, codigo.modoCode128, erro);
        if (code128.simbolos.isEmpty())
            return {};
        return {{ModulosCode128(code128.simbolos)}, code128.texto};
    }
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> simbolo(ZBarcode_Create(), ZBarcode_Delete);
    simbolo->symbology = Simbologia(codigo.simbologia);
    simbolo->input_mode = UNICODE_MODE;
    if (codigo.simbologia == TSimbologiaZPL::DataMatrix)
        simbolo->option_3 = DM_SQUARE;
    if (codigo.simbologia == TSimbologiaZPL::QrCode)
        simbolo->option_1 = NivelCorrecaoQr(codigo.correcaoQr);
    const QByteArray utf8 = dados.toUtf8();
    if (ZBarcode_Encode(simbolo.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size())) >=
        ZINT_ERROR) {
        erro = QString::fromUtf8(simbolo->errtxt);
        return {};
    }
    TModulos modulos;
    for (int linha = 0; linha < simbolo->rows; ++linha) {
        QBitArray escuros(simbolo->width);
        // libzint keeps eight modules a byte, the first in the lowest bit.
        for (int coluna = 0; coluna < simbolo->width; ++coluna)
            escuros.setBit(coluna, (simbolo->encoded_data[linha][coluna >> 3] >> (coluna & 7)) & 1);
        modulos.linhas.append(escuros);
    }
    modulos.textoLegivel = QString::fromUtf8(reinterpret_cast<const char *>(simbolo->text));
    return modulos;
}

TElementoZPL Matriz(const QList<QBitArray> &linhas, int modulo)
{
    const int colunas = int(linhas.first().size());
    return {QSize(colunas * modulo, int(linhas.size()) * modulo), [linhas, modulo](QPainter &pintor) {
                for (int y = 0; y < linhas.size(); ++y) {
                    for (int x = 0; x < linhas[y].size(); ++x) {
                        if (linhas[y].testBit(x))
                            pintor.fillRect(x * modulo, y * modulo, modulo, modulo, Qt::black);
                    }
                }
            }};
}

// Linear symbols: each row's dark runs as bars, the rows sharing the height.
TElementoZPL Barras(const QList<QBitArray> &linhas, int modulo, int altura)
{
    const int colunas = int(linhas.first().size());
    return {QSize(colunas * modulo, altura), [linhas, modulo, altura](QPainter &pintor) {
                const int alturaLinha = altura / int(linhas.size());
                for (int y = 0; y < linhas.size(); ++y) {
                    const QBitArray &linha = linhas[y];
                    for (int x = 0; x < linha.size();) {
                        if (!linha.testBit(x)) {
                            ++x;
                            continue;
                        }
                        int fim = x;
                        while (fim < linha.size() && linha.testBit(fim))
                            ++fim;
                        pintor.fillRect(x * modulo, y * alturaLinha, (fim - x) * modulo, alturaLinha, Qt::black);
                        x = fim;
                    }
                }
            }};
}

// The interpretation line's text: in the font named before the barcode, else
// for Code 128 in the printer's default font A magnified by the module width;
// EAN-13's line (OCR-B on the printer from 3-dot modules) in font 0 growing
// with the module.
TElementoZPL Legenda(const QString &texto, const TCodigoBarrasZPL &codigo, int modulo, int larguraBarras)
{
    if (codigo.fonteLegivel)
        return CampoTextoCentralizado(texto, *codigo.fonteLegivel, larguraBarras);
    if (codigo.simbologia == TSimbologiaZPL::Code128)
        return CampoTextoFonteACentralizado(texto, modulo, larguraBarras);
    const int altura = std::max(10, 10 * modulo);
    return CampoTextoCentralizado(texto, TFonteZPL{altura, altura}, larguraBarras);
}

// The interpretation line, centred on the symbol, one module off the bars.
TElementoZPL ComLegenda(const TElementoZPL &barras, const QString &texto, const TCodigoBarrasZPL &codigo, int modulo)
{
    const TElementoZPL legenda = Legenda(texto, codigo, modulo, barras.tamanho.width());
    const int larguraBarras = barras.tamanho.width();
    const int alturaTexto = legenda.tamanho.height();
    const int largura = legenda.tamanho.width();
    const int xBarras = (largura - larguraBarras) / 2;
    const int intervalo = modulo;
    const int yBarras = codigo.legivelAcima ? alturaTexto + intervalo : 0;
    const int yTexto = codigo.legivelAcima ? 0 : barras.tamanho.height() + intervalo;
    return {QSize(largura, barras.tamanho.height() + intervalo + alturaTexto),
            [barras, legenda, xBarras, yBarras, yTexto](QPainter &pintor) {
                pintor.save();
                pintor.translate(xBarras, yBarras);
                barras.desenhar(pintor);
                pintor.restore();
                pintor.save();
                pintor.translate(0, yTexto);
                legenda.desenhar(pintor);
                pintor.restore();
            }};
}

} // namespace

TElementoZPL CampoCodigoBarras(const TCodigoBarrasZPL &codigo, const QString &dados, QString &erro)
{
    const TModulos modulos = Codificar(codigo, dados, erro);
    if (modulos.linhas.isEmpty())
        return {};
    if (codigo.simbologia == TSimbologiaZPL::DataMatrix || codigo.simbologia == TSimbologiaZPL::QrCode) {
        const int modulo =
            codigo.modulo > 0 ? codigo.modulo : std::max(1, codigo.altura / int(modulos.linhas.size()));
        return Matriz(modulos.linhas, modulo);
    }
    const int modulo = std::max(1, codigo.modulo);
    const TElementoZPL barras = Barras(modulos.linhas, modulo, std::max(1, codigo.altura));
    if (!codigo.legivel)
        return barras;
    return ComLegenda(barras, modulos.textoLegivel, codigo, modulo);
}
