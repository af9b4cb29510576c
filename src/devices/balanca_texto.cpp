#include "devices/balanca_texto.h"

#include <QLocale>

namespace balanca_texto {

QString Copiar(const QString &texto, int posicao, int tamanho)
{
    if (tamanho < 1)
        return QString();
    if (posicao < 1)
        posicao = 1;
    return texto.mid(posicao - 1, tamanho);
}

QString SemQuebrasDeLinha(const QString &texto)
{
    QString out = texto;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

QString SemPrimeiro(const QString &texto, QChar c)
{
    const qsizetype i = texto.indexOf(c);
    if (i < 0)
        return texto;
    QString out = texto;
    out.remove(i, 1);
    return out;
}

QString SomenteDigitos(const QString &texto)
{
    QString out;
    for (const QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    }
    return out;
}

bool CampoNumerico(const QString &campo)
{
    QString semPontoNemBrancos = SemPrimeiro(campo, QLatin1Char('.'));
    semPontoNemBrancos.remove(QLatin1Char(' '));
    return SomenteDigitos(campo) == semPontoNemBrancos;
}

bool ConverterNumero(const QString &texto, long double &valor)
{
    // Only sign, digits and the locale's decimal separator: no exponents,
    // group separators, infinities or other spellings a general parser takes.
    const QString separador = QLocale().decimalPoint();
    const QString t = texto.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    QString normalizado = t.left(i);
    bool digito = false;
    bool decimal = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digito = true;
            normalizado.append(c);
        } else if (!decimal && separador.size() == 1 && c == separador[0]) {
            decimal = true;
            normalizado.append(QLatin1Char('.'));
        } else {
            return false;
        }
    }
    if (!digito)
        return false;
    bool ok = false;
    const double convertido = normalizado.toDouble(&ok);
    if (!ok)
        return false;
    valor = convertido;
    return true;
}

} // namespace balanca_texto
