#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

// Double is a decimal held as a double; it travels as numeric (see typeOid()).
enum class ParamType { Unknown, Text, Integer, Double, DateTime, Date };

// A named statement parameter. It is bound with an explicit type and sent
// with that type's PostgreSQL OID; a null keeps its type.
class Param {
public:
    explicit Param(QString name = QString()) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }
    ParamType type() const { return m_type; }
    bool isNull() const { return m_null; }
    bool isBound() const { return m_type != ParamType::Unknown; }

    void setAsString(const QString &value);
    void setAsInteger(qint64 value);
    void setAsFloat(double value);
    void setAsDateTime(const QDateTime &value);
    void setAsDate(const QDate &value);
    // A typed null.
    void clear(ParamType type);
    // The value as the given type; a null or invalid variant binds a typed null.
    void setAsVariant(const QVariant &value, ParamType type);

    // Type OID and text form as the server takes them. A decimal goes as
    // numeric, never float8: the keys and quantities it meets are numeric
    // columns, and numeric = float8 would cast the column and lose its index.
    // Integers go as int8, which meets numeric and integer columns without
    // casting them.
    unsigned int typeOid() const;
    QByteArray wireValue() const;

private:
    QString m_name;
    ParamType m_type = ParamType::Unknown;
    bool m_null = true;
    QVariant m_value;
};

} // namespace db
