#include "station/links/texto_caixa.h"

namespace texto_caixa {

namespace {

bool soDigitos(QStringView campo)
{
    for (QChar c : campo) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !campo.isEmpty();
}

} // namespace

std::optional<QString> motivoNaoCaixa(const QString &texto)
{
    if (texto.size() > larguraColuna)
        return QStringLiteral("texto de %1 caracteres, mais que os %2 de uma caixa").arg(texto.size()).arg(larguraColuna);
    // Product, pre-label and pieces, then the separator and the weight in
    // grams followed by "g".
    if (texto.size() < 26 || !texto.endsWith(QLatin1Char('g')))
        return QStringLiteral("texto incompleto de %1 caracteres, sem o peso terminado em \"g\"").arg(texto.size());
    const struct {
        qsizetype inicio, largura;
    } numeros[] = {{0, 9}, {9, 10}, {22, 2}};
    for (const auto &n : numeros) {
        const QStringView campo = QStringView(texto).mid(n.inicio, n.largura);
        if (!soDigitos(campo))
            return QStringLiteral("'%1' não é um número inteiro válido").arg(campo);
    }
    return std::nullopt;
}

} // namespace texto_caixa
