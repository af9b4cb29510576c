#include "db/placeholder_scanner.h"

namespace db {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

ScannedStatement scanPlaceholders(const QString &sql)
{
    ScannedStatement out;
    QStringList lowerNames;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    out.text.reserve(n);

    auto copyUntil = [&](qsizetype end) {
        out.text += sql.mid(i, end - i);
        i = end;
    };

    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == QLatin1Char('\'')) {
            // String literal; '' is an escaped quote and stays inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            copyUntil(qMin(j + 1, n));
        } else if (c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n && sql[j] != QLatin1Char('"'))
                ++j;
            out.quotedIdentifiers.insert(sql.mid(i + 1, j - i - 1));
            copyUntil(qMin(j + 1, n));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            copyUntil(j < 0 ? n : j);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            copyUntil(j < 0 ? n : j + 2);
        } else if (c == QLatin1Char(':') && next == QLatin1Char(':')) {
            copyUntil(i + 2);
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameChar(next)) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            qsizetype index = lowerNames.indexOf(name.toLower());
            if (index < 0) {
                lowerNames.append(name.toLower());
                out.names.append(name);
                index = lowerNames.size() - 1;
            }
            out.text += QLatin1Char('$') + QString::number(index + 1);
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

} // namespace db
