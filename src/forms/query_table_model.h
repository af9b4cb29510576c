#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace db {
class Query;
}

// The rows of a query as a read-only grid model: the chosen columns, under
// their titles, read again on each reload().
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString title;
        QString field;
    };

    QueryTableModel(db::Query &query, QList<Column> columns, QObject *parent = nullptr);

    // Reads every row of the open query.
    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    db::Query &m_query;
    QList<Column> m_columns;
    QList<QStringList> m_rows;
};
