#include "station/box/texto_caixa.h"

namespace texto_caixa {

namespace {

std::optional<qlonglong> inteiro(const QString &campo)
{
    bool ok = false;
    const qlonglong valor = campo.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(valor) : std::nullopt;
}

std::optional<QString> naoInteiro(const QString &campo, const std::optional<qlonglong> &valor)
{
    if (campo.isEmpty() || valor)
        return std::nullopt;
    return QStringLiteral("'%1' não é um número inteiro válido").arg(campo);
}

} // namespace

TCaixaLida lerTextoCaixa(const QString &texto)
{
    TCaixaLida lida;
    lida.produtoLido = texto.mid(0, 9);
    lida.produto = inteiro(lida.produtoLido);
    lida.preEtiqueta = texto.mid(9, 10);
    lida.temperatura = texto.mid(19, 1);
    lida.tipoLinha = texto.mid(20, 1);
    lida.pecasLidas = texto.mid(22, 2);
    const std::optional<qlonglong> pecas = inteiro(lida.pecasLidas);
    if (pecas)
        lida.pecas = int(*pecas);
    QString peso = texto.mid(25);
    peso.remove(peso.indexOf(QLatin1Char('g')), peso.contains(QLatin1Char('g')) ? 1 : 0);
    bool pesoOk = false;
    const double gramas = peso.toDouble(&pesoOk);
    if (pesoOk)
        lida.gramas = gramas;

    lida.motivoNumerosInvalidos = naoInteiro(lida.produtoLido, lida.produto);
    if (!lida.motivoNumerosInvalidos)
        lida.motivoNumerosInvalidos = naoInteiro(lida.pecasLidas, pecas);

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

} // namespace texto_caixa
