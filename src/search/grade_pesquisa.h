#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {
class Query;
}

// The rows of a search query, held in memory for the grid: each column's value
// and its text. Ticks change only this copy; nothing goes back to the database.
class GradePesquisa : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Reads every row of the open query, under the given column names; a
    // closed query leaves the grid empty.
    void Carregar(db::Query &query, const QStringList &nomes);

    // The query column shown at each grid position (-1: none). Without
    // positions the grid shows every column in order.
    void DefinirPosicoes(QVector<int> posicoes);
    // The position drawn as a check box of the 0/1 column it shows (-1: none).
    void DefinirMarcacao(int posicao);
    // Rows whose text in this column is not "1" are drawn red (-1: none).
    void DefinirColunaAtivo(int coluna);

    int ColunaDaPosicao(int posicao) const;
    int Linhas() const { return int(m_valores.size()); }
    int Colunas() const { return int(m_nomes.size()); }
    QVariant Valor(int linha, int coluna) const { return m_valores.at(linha).at(coluna); }
    QString Texto(int linha, int coluna) const { return m_textos.at(linha).at(coluna); }
    // Sets a 0/1 column of one row.
    void Marcar(int linha, int coluna, bool marcado);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_nomes;
    QList<QList<QVariant>> m_valores;
    QList<QStringList> m_textos;
    QVector<int> m_posicoes;
    int m_marcacao = -1;
    int m_colunaAtivo = -1;
};
