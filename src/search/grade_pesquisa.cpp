/*
 * Holds the rows of a search in memory and serves them to the grid view. Carregar fills names,
 * values and texts side by side; afterwards the view asks by grid position, and ColunaDaPosicao
 * turns that position into a query column before the copies are read or changed. A tick arrives in
 * setData, which hands it to Marcar. The check box is set by grid position but the red-row rule by
 * query column, so the two numbers must not be mixed up.
 */
#include "search/grade_pesquisa.h"

#include "db/query.h"

#include <QColor>

// The old rows go first, so a closed query ends with zero rows and columns. Positions, check box
// and red-row column are kept and apply to the new data.
void GradePesquisa::Carregar(db::Query &query, const QStringList &nomes)
{
    beginResetModel();
    m_nomes.clear();
    m_valores.clear();
    m_textos.clear();
    if (query.isActive()) {
        m_nomes = nomes;
        for (query.first(); !query.eof(); query.next()) {
            QList<QVariant> valores;
            QStringList textos;
            for (int c = 0; c < query.fieldCount(); ++c) {
                const db::Field campo = query.field(c);
                valores.append(campo.asVariant());
                textos.append(campo.asString());
            }
            m_valores.append(valores);
            m_textos.append(textos);
        }
        // The loop ran to the end, so the query is put back on its first row.
        query.first();
    }
    endResetModel();
}

void GradePesquisa::DefinirPosicoes(QVector<int> posicoes)
{
    beginResetModel();
    m_posicoes = std::move(posicoes);
    endResetModel();
}

void GradePesquisa::DefinirMarcacao(int posicao)
{
    beginResetModel();
    m_marcacao = posicao;
    endResetModel();
}

void GradePesquisa::DefinirColunaAtivo(int coluna)
{
    beginResetModel();
    m_colunaAtivo = coluna;
    endResetModel();
}

// With positions {-1, 0, 1}, position 1 gives column 0, while positions 0 and 3 give -1. A column
// beyond those loaded also gives -1, so callers only test for a negative.
int GradePesquisa::ColunaDaPosicao(int posicao) const
{
    const int coluna = m_posicoes.isEmpty() ? posicao : m_posicoes.value(posicao, -1);
    return coluna < Colunas() ? coluna : -1;
}

// Row and column must exist, as neither is checked here. Value and text change together because
// Valor reads one and the drawing reads the other.
void GradePesquisa::Marcar(int linha, int coluna, bool marcado)
{
    m_valores[linha][coluna] = marcado ? 1 : 0;
    m_textos[linha][coluna] = marcado ? QStringLiteral("1") : QStringLiteral("0");
    // The view knows positions, not columns, so each position that shows this column is repainted.
    for (int posicao = 0; posicao < columnCount(); ++posicao) {
        if (ColunaDaPosicao(posicao) == coluna)
            emit dataChanged(index(linha, posicao), index(linha, posicao));
    }
}

int GradePesquisa::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Linhas();
}

int GradePesquisa::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_posicoes.isEmpty() ? Colunas() : int(m_posicoes.size());
}

QVariant GradePesquisa::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int coluna = ColunaDaPosicao(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (coluna < 0 || index.column() == m_marcacao)
            return QVariant();
        return Texto(index.row(), coluna);
    case Qt::CheckStateRole:
        if (coluna < 0 || index.column() != m_marcacao)
            return QVariant();
        // Compared as a number: "1" and "1.00" are ticked, an empty text is not.
        return Texto(index.row(), coluna).toDouble() != 0 ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole:
        if (m_colunaAtivo >= 0 && m_colunaAtivo < Colunas() && Texto(index.row(), m_colunaAtivo) != QLatin1String("1"))
            return QColor(Qt::red);
        return QColor(Qt::black);
    default:
        return QVariant();
    }
}

bool GradePesquisa::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int coluna = ColunaDaPosicao(index.column());
    if (role != Qt::CheckStateRole || index.column() != m_marcacao || coluna < 0)
        return false;
    Marcar(index.row(), coluna, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags GradePesquisa::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == m_marcacao)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant GradePesquisa::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int coluna = ColunaDaPosicao(section);
    if (coluna < 0 || section == m_marcacao)
        return QString();
    return m_nomes.at(coluna);
}
