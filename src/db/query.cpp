#include "db/query.h"

#include "db/database.h"
#include "db/database_error.h"
#include "db/prepared_statement_scope.h"

#include <libpq-fe.h>

namespace db {

Query::Query(QString databaseName) : m_databaseName(std::move(databaseName)) {}

void Query::setDatabaseName(const QString &name)
{
    close();
    m_databaseName = name;
}

void Query::clearSql()
{
    close();
    m_lines.clear();
    m_prepared = false;
}

void Query::addLine(const QString &line)
{
    close();
    m_lines.append(line);
    m_prepared = false;
}

void Query::addLines(std::initializer_list<const char *> lines)
{
    for (const char *line : lines)
        addLine(QString::fromUtf8(line));
}

QString Query::sqlText() const
{
    return m_lines.join(QLatin1Char('\n'));
}

void Query::prepareParams()
{
    if (m_prepared)
        return;
    m_scanned = scanPlaceholders(sqlText());
    // Keep the values of names that are still in the new text.
    std::deque<Param> params;
    for (const QString &name : m_scanned.names) {
        auto it = std::find_if(m_params.begin(), m_params.end(), [&](const Param &p) {
            return p.name().compare(name, Qt::CaseInsensitive) == 0;
        });
        params.push_back(it != m_params.end() ? *it : Param(name));
    }
    m_params = std::move(params);
    m_prepared = true;
}

Param &Query::paramByName(const QString &name)
{
    prepareParams();
    for (Param &param : m_params) {
        if (param.name().compare(name, Qt::CaseInsensitive) == 0)
            return param;
    }
    throw DatabaseError(QStringLiteral("Parâmetro \"%1\" não encontrado.").arg(name));
}

QStringList Query::paramNames() const
{
    return m_scanned.names;
}

void Query::run()
{
    close();
    prepareParams();
    QVector<const Param *> bound;
    for (const Param &param : m_params) {
        if (!param.isBound())
            throw DatabaseError(QStringLiteral("Parâmetro \"%1\" sem valor.").arg(param.name()));
        bound.append(&param);
    }
    auto connection = registry::get(m_databaseName).connection();
    m_result = PreparedStatementScope::active() ? connection->executePrepared(m_scanned.text, bound)
                                                : connection->execute(m_scanned.text, bound);
    m_row = 0;
    const int columns = PQnfields(m_result.get());
    for (int c = 0; c < columns; ++c) {
        const QString name = QString::fromUtf8(PQfname(m_result.get(), c));
        m_fieldNames.append(m_scanned.quotedIdentifiers.contains(name) ? name : name.toUpper());
    }
}

void Query::open()
{
    run();
}

void Query::execSql()
{
    run();
}

void Query::close()
{
    m_result.reset();
    m_fieldNames.clear();
    m_row = 0;
}

int Query::recordCount() const
{
    return m_result ? PQntuples(m_result.get()) : 0;
}

bool Query::eof() const
{
    return m_row >= recordCount();
}

void Query::first()
{
    m_row = 0;
}

void Query::moveTo(int row)
{
    m_row = qBound(0, row, recordCount());
}

void Query::next()
{
    if (!eof())
        ++m_row;
}

int Query::rowsAffected() const
{
    if (!m_result)
        return 0;
    return QByteArray(PQcmdTuples(m_result.get())).toInt();
}

int Query::fieldCount() const
{
    return int(m_fieldNames.size());
}

Field Query::field(int column) const
{
    if (!m_result || column < 0 || column >= fieldCount())
        throw DatabaseError(QStringLiteral("Campo %1 fora do intervalo.").arg(column));
    return Field(m_result, eof() ? -1 : m_row, column, m_fieldNames[column]);
}

QString Query::serverFieldName(int column) const
{
    if (!m_result || column < 0 || column >= fieldCount())
        throw DatabaseError(QStringLiteral("Campo %1 fora do intervalo.").arg(column));
    return QString::fromUtf8(PQfname(m_result.get(), column));
}

bool Query::hasField(const QString &name) const
{
    return m_fieldNames.contains(name, Qt::CaseInsensitive);
}

Field Query::fieldByName(const QString &name) const
{
    for (int c = 0; c < fieldCount(); ++c) {
        if (m_fieldNames[c].compare(name, Qt::CaseInsensitive) == 0)
            return field(c);
    }
    throw DatabaseError(QStringLiteral("Campo \"%1\" não encontrado.").arg(name));
}

} // namespace db
