#include "station/box/texto_caixa.h"

#include "station/links/text_framer.h"

namespace texto_caixa {

TCaixaLida lerTextoCaixa(const QString &texto)
{
    TCaixaLida lida = lerCodigoCaixa(texto);
    QString peso = texto.mid(25);
    peso.remove(peso.indexOf(QLatin1Char('g')), peso.contains(QLatin1Char('g')) ? 1 : 0);
    bool pesoOk = false;
    const double gramas = peso.toDouble(&pesoOk);
    if (pesoOk)
        lida.gramas = gramas;

    if (texto.size() > TextFramer::larguraColuna)
        lida.motivoNaoCaixa = QStringLiteral("texto de %1 caracteres, mais que os %2 de uma caixa").arg(texto.size()).arg(TextFramer::larguraColuna);
    // Product, pre-label, temperature, line type, pieces and separator, then
    // the weight in grams followed by "g".
    else if (texto.size() < 26 || !texto.endsWith(QLatin1Char('g')))
        lida.motivoNaoCaixa = QStringLiteral("texto incompleto de %1 caracteres, sem o peso terminado em \"g\"").arg(texto.size());
    else
        lida.motivoNaoCaixa = lida.motivoNumerosInvalidos;
    return lida;
}

QString escreverTextoCaixa(const TCaixaLida &caixa)
{
    QString texto = caixa.produtoLido + caixa.preEtiqueta + caixa.temperatura + caixa.tipoLinha + caixa.antesDasPecas +
                    caixa.pecasLidas + caixa.separador;
    if (caixa.gramas)
        texto += escreverGramas(*caixa.gramas) + QLatin1Char('g');
    return texto;
}

} // namespace texto_caixa
