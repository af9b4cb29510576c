#pragma once

#include "db/connection.h"
#include "db/field.h"
#include "db/param.h"
#include "db/placeholder_scanner.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <initializer_list>

namespace db {

// A statement on a named database: text added line by line, ":name"
// parameters bound by name with a type, rows read by column name (without
// letter case). Unquoted column names are reported in upper case.
class Query {
public:
    explicit Query(QString databaseName = QStringLiteral("Data_Base"));

    const QString &databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);

    void clearSql();
    void addLine(const QString &line);
    // Appends each line of a statement written as UTF-8 literals.
    void addLines(std::initializer_list<const char *> lines);
    QString sqlText() const;

    // Throws DatabaseError when the statement has no such parameter.
    Param &paramByName(const QString &name);
    QStringList paramNames() const;

    // Runs the statement; open() and execSql() differ only in intent.
    void open();
    void execSql();
    void close();
    bool isActive() const { return m_result != nullptr; }

    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    bool eof() const;
    void first();
    void next();
    int recNo() const { return m_row; }
    // Makes row the current row (clamped to the rows there are).
    void moveTo(int row);
    int rowsAffected() const;

    int fieldCount() const;
    QStringList fieldNames() const { return m_fieldNames; }
    // The column's name as the server spells it, for quoting it back into a
    // statement (fieldNames() reports unquoted names in upper case).
    QString serverFieldName(int column) const;
    Field field(int column) const;
    Field fieldByName(const QString &name) const;
    bool hasField(const QString &name) const;

private:
    void prepareParams();
    void run();

    QString m_databaseName;
    QStringList m_lines;
    bool m_prepared = false;
    ScannedStatement m_scanned;
    std::deque<Param> m_params;
    ResultHandle m_result;
    QStringList m_fieldNames;
    int m_row = 0;
};

} // namespace db
