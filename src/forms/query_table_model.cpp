/*
 * Copies a query's rows into memory as display text and serves them to Qt views from that copy.
 * Nothing is read until reload() is called, and later changes in the query stay unseen until the
 * next call.
 */
#include "forms/query_table_model.h"

#include "db/query.h"
#include "forms/field_text.h"

QueryTableModel::QueryTableModel(db::Query &query, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_query(query), m_columns(std::move(columns))
{
}

void QueryTableModel::reload()
{
    // The reset pair has to enclose the whole change of m_rows, because views drop their indexes
    // and ask for the counts again. A closed query leaves the grid empty.
    beginResetModel();
    m_rows.clear();
    if (m_query.isActive()) {
        for (m_query.first(); !m_query.eof(); m_query.next()) {
            QStringList row;
            for (const Column &column : m_columns)
                row.append(FieldText(m_query.fieldByName(column.field).asVariant()));
            m_rows.append(row);
        }
        m_query.first();
    }
    endResetModel();
}

int QueryTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a cell has no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QueryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    return m_rows.at(index.row()).at(index.column());
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columns.at(section).title;
}
