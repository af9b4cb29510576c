#include "search_options.h"

#include <QCommandLineParser>

void addSearchOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {QStringLiteral("search"), QStringLiteral("open the search dialog over STATEMENT and print the chosen value(s)"),
         QStringLiteral("STATEMENT")},
        {QStringLiteral("result-field"),
         QStringLiteral("column printed for the chosen row(s), from 1 (default 1; 2 with --multi, after SEL)"),
         QStringLiteral("N")},
        // Not "--style": QApplication takes that one as its widget style.
        {QStringLiteral("search-style"), QStringLiteral("single (grid only) or word (with the filter panel, default)"),
         QStringLiteral("STYLE")},
        {QStringLiteral("multi"), QStringLiteral("tick several rows; the statement's first column is SEL (0 or 1)")},
    });
}

bool readSearchOptions(const QCommandLineParser &parser, std::optional<SearchOptions> &search, QString &error)
{
    if (!parser.isSet(QStringLiteral("search"))) {
        for (const char *option : {"result-field", "search-style", "multi"}) {
            if (parser.isSet(QString::fromLatin1(option))) {
                error = QStringLiteral("--%1 needs --search").arg(QString::fromLatin1(option));
                return false;
            }
        }
        return true;
    }
    SearchOptions options;
    options.statement = parser.value(QStringLiteral("search"));
    options.multi = parser.isSet(QStringLiteral("multi"));
    options.resultField = options.multi ? 2 : 1;
    if (parser.isSet(QStringLiteral("result-field"))) {
        bool ok = false;
        options.resultField = parser.value(QStringLiteral("result-field")).toInt(&ok);
        if (!ok || options.resultField < 1) {
            error = QStringLiteral("--result-field needs a column number from 1");
            return false;
        }
    }
    const QString style = parser.value(QStringLiteral("search-style"));
    if (style == QLatin1String("single")) {
        options.style = 0;
    } else if (style.isEmpty() || style == QLatin1String("word")) {
        options.style = 1;
    } else {
        error = QStringLiteral("--search-style needs single or word");
        return false;
    }
    search = options;
    return true;
}
