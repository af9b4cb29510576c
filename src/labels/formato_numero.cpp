#include "labels/formato_numero.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

QString TextoNumero(double valor)
{
    QLocale local;
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    return local.toString(valor, 'g', 15);
}

QString FormatarNumero(double valor, const QString &padrao)
{
    auto digito = [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); };
    qsizetype primeiro = -1;
    qsizetype ultimo = -1;
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        if (digito(padrao[i])) {
            if (primeiro < 0)
                primeiro = i;
            ultimo = i;
        }
    }
    if (primeiro < 0)
        return padrao;
    const QString prefixo = padrao.left(primeiro);
    const QString sufixo = padrao.mid(ultimo + 1);
    const QString nucleo = padrao.mid(primeiro, ultimo - primeiro + 1);
    const qsizetype ponto = nucleo.indexOf(QLatin1Char('.'));
    const QString inteira = ponto < 0 ? nucleo : nucleo.left(ponto);
    const QString fracao = ponto < 0 ? QString() : nucleo.mid(ponto + 1);

    const int minimoInteiros = int(inteira.count(QLatin1Char('0')));
    const int minimoDecimais = int(fracao.count(QLatin1Char('0')));
    const int maximoDecimais = minimoDecimais + int(fracao.count(QLatin1Char('#')));
    const bool agrupa = inteira.contains(QLatin1Char(','));

    const bool negativo = valor < 0;
    QString digitos = QString::number(std::fabs(valor), 'f', maximoDecimais);
    QString parteInteira = digitos.section(QLatin1Char('.'), 0, 0);
    QString parteDecimal = digitos.section(QLatin1Char('.'), 1, 1);
    while (parteDecimal.size() > minimoDecimais && parteDecimal.endsWith(QLatin1Char('0')))
        parteDecimal.chop(1);
    if (parteInteira == QLatin1String("0") && minimoInteiros == 0)
        parteInteira.clear();
    while (parteInteira.size() < minimoInteiros)
        parteInteira.prepend(QLatin1Char('0'));

    const QLocale local;
    if (agrupa) {
        for (qsizetype i = parteInteira.size() - 3; i > 0; i -= 3)
            parteInteira.insert(i, local.groupSeparator());
    }
    QString texto = parteInteira;
    if (!parteDecimal.isEmpty())
        texto += local.decimalPoint() + parteDecimal;
    const bool zero = !texto.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return prefixo + (negativo && !zero ? QStringLiteral("-") : QString()) + texto + sufixo;
}
