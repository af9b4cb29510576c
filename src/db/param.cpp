#include "db/param.h"

#include "db/pg_types.h"

#include <charconv>
#include <cmath>

namespace db {

namespace {

// The shortest decimal that reads back as the same double: 12.345 goes as
// "12.345", not as 12.3450000000000006394884621840901672840118408203125.
QByteArray numericText(double value)
{
    if (std::isnan(value))
        return QByteArrayLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QByteArray(buffer, end - buffer);
}

} // namespace

void Param::setAsString(const QString &value)
{
    m_type = ParamType::Text;
    m_null = false;
    m_value = value;
}

void Param::setAsInteger(qint64 value)
{
    m_type = ParamType::Integer;
    m_null = false;
    m_value = value;
}

void Param::setAsFloat(double value)
{
    m_type = ParamType::Double;
    m_null = false;
    m_value = value;
}

void Param::setAsDateTime(const QDateTime &value)
{
    m_type = ParamType::DateTime;
    m_null = !value.isValid();
    m_value = value;
}

void Param::setAsDate(const QDate &value)
{
    m_type = ParamType::Date;
    m_null = !value.isValid();
    m_value = value;
}

void Param::clear(ParamType type)
{
    m_type = type;
    m_null = true;
    m_value = QVariant();
}

void Param::setAsVariant(const QVariant &value, ParamType type)
{
    if (value.isNull() || !value.isValid()) {
        clear(type);
        return;
    }
    switch (type) {
    case ParamType::Integer: setAsInteger(value.toLongLong()); break;
    case ParamType::Double: setAsFloat(value.toDouble()); break;
    case ParamType::DateTime: setAsDateTime(value.toDateTime()); break;
    case ParamType::Date: setAsDate(value.toDate()); break;
    case ParamType::Text:
    case ParamType::Unknown: setAsString(value.toString()); break;
    }
}

unsigned int Param::typeOid() const
{
    switch (m_type) {
    case ParamType::Text: return pg::TextOid;
    case ParamType::Integer: return pg::Int8Oid;
    case ParamType::Double: return pg::NumericOid;
    case ParamType::DateTime: return pg::TimestampOid;
    case ParamType::Date: return pg::DateOid;
    case ParamType::Unknown: break;
    }
    return 0;
}

QByteArray Param::wireValue() const
{
    switch (m_type) {
    case ParamType::Text: return m_value.toString().toUtf8();
    case ParamType::Integer: return QByteArray::number(m_value.toLongLong());
    case ParamType::Double: return numericText(m_value.toDouble());
    case ParamType::DateTime:
        return m_value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case ParamType::Date: return m_value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    case ParamType::Unknown: break;
    }
    return QByteArray();
}

} // namespace db
