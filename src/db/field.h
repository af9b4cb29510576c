#pragma once

#include "db/connection.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

// One column of the current row. Reading a null as a number gives 0 and as
// text an empty text; asVariant() keeps the null.
class Field {
public:
    Field(ResultHandle result, int row, int column, QString name);

    const QString &name() const { return m_name; }
    bool isNull() const;
    unsigned int typeOid() const;

    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    // A null gives an invalid date-time (the zero date).
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    QVariant asVariant() const;

private:
    QByteArray raw() const;

    ResultHandle m_result;
    int m_row;
    int m_column;
    QString m_name;
};

// Conversions of a variant read from a field; a null cannot become a number or
// a date and raises DatabaseError, as the original variant conversion did.
double variantToDouble(const QVariant &value);
QDateTime variantToDateTime(const QVariant &value);

} // namespace db
