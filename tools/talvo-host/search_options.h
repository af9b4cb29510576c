#pragma once

#include <QString>
#include <optional>

class QCommandLineParser;

// --search: open the library's search dialog over a statement instead of the
// station and print the chosen value(s), one per line.
struct SearchOptions {
    QString statement;
    int resultField = 1; // the statement's column, counted from 1
    int style = 1;       // 0 grid only, 1 with the filter panel
    bool multi = false;
};

void addSearchOptions(QCommandLineParser &parser);
// False, with the reason in error, when the search options do not fit together.
bool readSearchOptions(const QCommandLineParser &parser, std::optional<SearchOptions> &search, QString &error);
