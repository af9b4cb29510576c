#include "db/field.h"

#include "db/database_error.h"
#include "db/pg_types.h"

#include <cmath>
#include <libpq-fe.h>

namespace db {

namespace {

QDateTime parseTimestamp(const QByteArray &text)
{
    // "YYYY-MM-DD HH:MM:SS[.ffffff]" in ISO DateStyle.
    QString value = QString::fromLatin1(text);
    const qsizetype dot = value.indexOf(QLatin1Char('.'));
    int millis = 0;
    if (dot >= 0) {
        const QString fraction = (value.mid(dot + 1) + QStringLiteral("000")).left(3);
        millis = fraction.toInt();
        value.truncate(dot);
    }
    QDateTime result = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!result.isValid())
        result = QDateTime(QDate::fromString(value.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return result.addMSecs(millis);
}

QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

Field::Field(ResultHandle result, int row, int column, QString name)
    : m_result(std::move(result)), m_row(row), m_column(column), m_name(std::move(name))
{
}

bool Field::isNull() const
{
    return m_row < 0 || PQgetisnull(m_result.get(), m_row, m_column);
}

unsigned int Field::typeOid() const
{
    return PQftype(m_result.get(), m_column);
}

QByteArray Field::raw() const
{
    if (isNull())
        return QByteArray();
    return QByteArray(PQgetvalue(m_result.get(), m_row, m_column),
                      PQgetlength(m_result.get(), m_row, m_column));
}

QString Field::asString() const
{
    if (isNull())
        return QString();
    const unsigned int oid = typeOid();
    if (oid == pg::NumericOid || oid == pg::Float4Oid || oid == pg::Float8Oid)
        return numberText(asFloat());
    if (oid == pg::TimestampOid || oid == pg::TimestamptzOid) {
        const QDateTime value = asDateTime();
        return value.time() == QTime(0, 0) ? value.toString(QStringLiteral("dd/MM/yyyy"))
                                           : value.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    if (oid == pg::DateOid)
        return asDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    if (oid == pg::ByteaOid)
        return QString::fromLatin1(asBytes());
    return QString::fromUtf8(raw());
}

qint64 Field::asInteger() const
{
    if (isNull())
        return 0;
    if (pg::isInteger(typeOid()))
        return raw().toLongLong();
    return qint64(std::llround(asFloat()));
}

double Field::asFloat() const
{
    if (isNull())
        return 0;
    if (typeOid() == pg::BoolOid)
        return raw() == "t" ? 1 : 0;
    bool ok = false;
    const double value = raw().toDouble(&ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("'%1' não é um valor numérico válido (campo %2).")
                                .arg(QString::fromUtf8(raw()), m_name));
    return value;
}

QDateTime Field::asDateTime() const
{
    if (isNull())
        return QDateTime();
    const unsigned int oid = typeOid();
    if (oid == pg::TimestampOid || oid == pg::TimestamptzOid || oid == pg::DateOid)
        return parseTimestamp(raw().left(26));
    throw DatabaseError(QStringLiteral("O campo %1 não é uma data.").arg(m_name));
}

QByteArray Field::asBytes() const
{
    if (isNull())
        return QByteArray();
    if (typeOid() != pg::ByteaOid)
        return raw();
    size_t length = 0;
    unsigned char *bytes = PQunescapeBytea(
        reinterpret_cast<const unsigned char *>(PQgetvalue(m_result.get(), m_row, m_column)), &length);
    QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(length));
    PQfreemem(bytes);
    return out;
}

QVariant Field::asVariant() const
{
    if (isNull())
        return QVariant();
    const unsigned int oid = typeOid();
    if (pg::isInteger(oid))
        return asInteger();
    if (pg::isNumber(oid))
        return asFloat();
    if (oid == pg::BoolOid)
        return raw() == "t";
    if (oid == pg::TimestampOid || oid == pg::TimestamptzOid)
        return asDateTime();
    if (oid == pg::DateOid)
        return asDateTime().date();
    if (oid == pg::ByteaOid)
        return asBytes();
    return QString::fromUtf8(raw());
}

double variantToDouble(const QVariant &value)
{
    if (value.isNull())
        throw DatabaseError(QStringLiteral("Não é possível converter um valor nulo em número."));
    bool ok = false;
    const double result = value.toDouble(&ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("'%1' não é um valor numérico válido.").arg(value.toString()));
    return result;
}

QDateTime variantToDateTime(const QVariant &value)
{
    if (value.isNull())
        throw DatabaseError(QStringLiteral("Não é possível converter um valor nulo em data."));
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    const QDateTime result = value.toDateTime();
    if (!result.isValid())
        throw DatabaseError(QStringLiteral("'%1' não é uma data válida.").arg(value.toString()));
    return result;
}

} // namespace db
