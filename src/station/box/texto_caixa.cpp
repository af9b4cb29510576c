#include "station/box/texto_caixa.h"

namespace texto_caixa {

std::optional<QString> motivoNumerosInvalidos(const QString &texto)
{
    // The same conversion the cycle makes of them.
    for (const QString &campo : {texto.mid(0, 9), texto.mid(22, 2)}) {
        bool ok = false;
        campo.trimmed().toLongLong(&ok);
        if (!campo.isEmpty() && !ok)
            return QStringLiteral("'%1' não é um número inteiro válido").arg(campo);
    }
    return std::nullopt;
}

std::optional<QString> motivoNaoCaixa(const QString &texto)
{
    if (texto.size() > TextFramer::larguraColuna)
        return QStringLiteral("texto de %1 caracteres, mais que os %2 de uma caixa").arg(texto.size()).arg(TextFramer::larguraColuna);
    // Product, pre-label, temperature, line type, pieces and separator, then
    // the weight in grams followed by "g".
    if (texto.size() < 26 || !texto.endsWith(QLatin1Char('g')))
        return QStringLiteral("texto incompleto de %1 caracteres, sem o peso terminado em \"g\"").arg(texto.size());
    return motivoNumerosInvalidos(texto);
}

} // namespace texto_caixa
