#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace db {

// A statement with its ":name" placeholders replaced by "$n". Each distinct
// name (compared without letter case) gets one number, so a name used twice
// binds one value.
struct ScannedStatement {
    QString text;
    QStringList names;              // in order of first use; index i is $i+1
    QSet<QString> quotedIdentifiers; // "Name" identifiers, kept as written
};

// Finds placeholders outside string literals, quoted identifiers, comments
// and "::" casts.
ScannedStatement scanPlaceholders(const QString &sql);

} // namespace db
