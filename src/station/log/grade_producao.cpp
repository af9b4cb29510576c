/*
 * Feeds a Qt table view from a log query: each record becomes a Linha whose values follow the
 * order of the colunas table, so a column number picks both a value and its title, width and
 * format. carregar resets the whole model, while substituirDesde merges a later query into the
 * rows already held. The merge and linhaDoId need the ids in falling order, which must come from
 * the query, as nothing here sorts. data works out text, tooltip and colour on request, so the
 * rows keep the raw values.
 */
#include "station/log/grade_producao.h"

#include "db/query.h"
#include "host/texto_controle.h"

#include <QLocale>
#include <algorithm>
#include <string_view>

namespace {

// The position of an entry in colunas is its column number. peso shows the value with three
// decimals; direita aligns both the cells and the title to the right.
struct Coluna {
    const char *titulo;
    const char *campo;
    int largura;
    bool peso;
    bool direita;
};

constexpr Coluna colunas[] = {
    {"Registro", "data_criacao", 145, false, false},  {"Serial", "id_pre_etiqueta", 64, false, false},
    {"Produto", "codigo_produto", 66, false, false},  {"Descrição", "descproduto", 250, false, false},
    {"Peso Bruto", "peso", 79, true, true},          {"Tara", "tara", 56, true, true},
    {"Peso Liquido", "peso_liquido", 79, true, true}, {"Qtd", "qtd_pecas", 49, false, true},
    {"OP", "op", 80, false, true},                    {"Número", "numero_caixa", 98, false, false},
    {"Mensagem", "mensagem", 400, false, false},
};
constexpr int quantidadeColunas = int(std::size(colunas));
// Cells are picked by these numbers, so moving one of the four columns without its constant stops
// the build.
static_assert(TGradeProducaoModel::colunaMensagem == quantidadeColunas - 1);
static_assert(std::string_view(colunas[TGradeProducaoModel::colunaDescricao].campo) == "descproduto");
static_assert(std::string_view(colunas[TGradeProducaoModel::colunaSerial].campo) == "id_pre_etiqueta");
static_assert(std::string_view(colunas[TGradeProducaoModel::colunaNumero].campo) == "numero_caixa");

} // namespace

QColor corDaMensagem(const QVariant &mensagem)
{
    if (mensagem.isNull())
        return QColor();
    const QString texto = mensagem.toString().trimmed();
    if (texto == SegundaViaImpressa)
        return corSegundaViaImpressa;
    if (texto == SegundaViaIncerta)
        return corSegundaViaIncerta;
    if (!texto.contains(QLatin1String("ERROR")))
        return QColor();
    bool ok = false;
    // The code is the four characters after the first six: "ERROR_0005" gives 5 and yellow,
    // "ERROR_9992" gives red. Text that is too short, not a number or zero there leaves the row
    // uncoloured.
    const int codigo = texto.mid(6, 4).toInt(&ok);
    if (!ok || codigo == 0)
        return QColor();
    return codigo == 5 ? QColor(255, 255, 128) : QColor(255, 117, 117);
}

TGradeProducaoModel::TGradeProducaoModel(TextoDaMensagem textoDaMensagem, QObject *parent)
    : QAbstractTableModel(parent), m_textoDaMensagem(std::move(textoDaMensagem))
{
}

QList<TGradeProducaoModel::Linha> TGradeProducaoModel::lerLinhas(db::Query &query)
{
    QList<Linha> linhas;
    linhas.reserve(query.recordCount());
    for (query.first(); !query.eof(); query.next()) {
        Linha linha{query.fieldByName(QStringLiteral("id_producao_automatica")).asInteger(), {},
                    query.fieldByName(QStringLiteral("string_plc")).asString()};
        // Appended in table order, nulls included, so that valores has one entry per column and
        // can be indexed by column number.
        for (const Coluna &coluna : colunas)
            linha.valores.append(query.fieldByName(QString::fromLatin1(coluna.campo)).asVariant());
        linhas.append(std::move(linha));
    }
    return linhas;
}

void TGradeProducaoModel::carregar(db::Query &query)
{
    beginResetModel();
    m_linhas = lerLinhas(query);
    endResetModel();
}

void TGradeProducaoModel::substituirDesde(qint64 desde, db::Query &query)
{
    // Both lists are newest first, so the rows after `desde` are the grid's
    // top ones. A row the grid already shows is updated where it stands and
    // a new one inserted at its place, so the view's selection and current
    // row stay on the boxes the operator picked.
    QList<Linha> novas = lerLinhas(query);
    // The partition must be stable: the merge below walks novas from newest to oldest.
    const auto antigas = std::stable_partition(novas.begin(), novas.end(), [desde](const Linha &l) { return l.id > desde; });
    const QList<Linha> atualizadas(antigas, novas.end());
    novas.erase(antigas, novas.end());
    const auto remover = [this](int linha) {
        beginRemoveRows(QModelIndex(), linha, linha);
        m_linhas.removeAt(linha);
        endRemoveRows();
    };
    // With desde 10, a grid of 12, 11, 10, 9 and a query of 13, 11, 9: 13 is inserted on top, 12
    // is removed because the query lacks it, 11 keeps its place, 10 stays because it is not after
    // desde, and 9 is updated by the last loop.
    int linha = 0;
    for (const Linha &nova : novas) {
        while (linha < m_linhas.size() && m_linhas[linha].id > nova.id)
            remover(linha);
        if (linha < m_linhas.size() && m_linhas[linha].id == nova.id) {
            if (!(m_linhas[linha] == nova)) {
                m_linhas[linha] = nova;
                emit dataChanged(index(linha, 0), index(linha, quantidadeColunas - 1));
            }
        } else {
            beginInsertRows(QModelIndex(), linha, linha);
            m_linhas.insert(linha, nova);
            endInsertRows();
        }
        ++linha;
    }
    // Rows after desde but older than the last new one are gone from the query too; an empty query
    // removes every row after desde.
    while (linha < m_linhas.size() && m_linhas[linha].id > desde)
        remover(linha);
    for (const Linha &atualizada : atualizadas) {
        // An older row that the grid lacks is passed over, not inserted.
        const int onde = linhaDoId(atualizada.id);
        if (onde >= 0 && !(m_linhas[onde] == atualizada)) {
            m_linhas[onde] = atualizada;
            emit dataChanged(index(onde, 0), index(onde, quantidadeColunas - 1));
        }
    }
}

int TGradeProducaoModel::linhaDoId(qint64 id) const
{
    // The comparison is reversed because ids fall: the search stops at the first id not greater
    // than the one sought, which counts only if it is equal.
    const auto onde = std::lower_bound(m_linhas.cbegin(), m_linhas.cend(), id, [](const Linha &l, qint64 procurado) { return l.id > procurado; });
    return onde != m_linhas.cend() && onde->id == id ? int(onde - m_linhas.cbegin()) : -1;
}

QVariant TGradeProducaoModel::serialDaLinha(const Linha &linha) const
{
    const QVariant &serial = linha.valores[colunaSerial];
    if (!serial.isNull() || linha.textoCaixa.size() < 19)
        return serial;
    // The box text starts with the product (9 digits) and the pre-label (10).
    bool numero = false;
    // Takes characters 10 to 19: "1234567890000012345" gives 12345, shown without its leading
    // zeros. Zero or text that is not a number leaves the serial null.
    const qlonglong preEtiqueta = linha.textoCaixa.mid(9, 10).toLongLong(&numero);
    return numero && preEtiqueta > 0 ? QVariant(QString::number(preEtiqueta)) : serial;
}

void TGradeProducaoModel::mostrarFalhasReimpressao(const QHash<qint64, QString> &falhas)
{
    // The new set replaces the old one, so the whole column is announced: rows that left the set
    // must lose their text too. The keys are log ids, so a reason follows its row when others are
    // inserted above it.
    m_falhasReimpressao = falhas;
    if (!m_linhas.isEmpty())
        emit dataChanged(index(0, colunaMensagem), index(rowCount() - 1, colunaMensagem));
}

int TGradeProducaoModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int TGradeProducaoModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : quantidadeColunas;
}

QVariant TGradeProducaoModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Linha &linha = m_linhas[index.row()];
    const QVariant valor = index.column() == colunaSerial ? serialDaLinha(linha) : linha.valores[index.column()];
    const Coluna &coluna = colunas[index.column()];
    if (index.column() == colunaMensagem && (role == Qt::DisplayRole || role == Qt::ToolTipRole)) {
        // A failed reprint replaces the message in both text and tooltip, while the background
        // below still follows the stored message.
        const auto falha = m_falhasReimpressao.constFind(m_linhas[index.row()].id);
        if (falha != m_falhasReimpressao.cend())
            return TextoControle(QStringLiteral("Não reimpressa")) + QStringLiteral(": ") + *falha;
        if (valor.toString() == SegundaViaImpressa || valor.toString() == SegundaViaIncerta)
            return TextoControle(valor.toString());
    }
    switch (role) {
    case Qt::DisplayRole:
        // Answered before the conversions, which would show a null weight as zero.
        if (valor.isNull())
            return QString();
        if (coluna.peso)
            return QLocale().toString(valor.toDouble(), 'f', 3);
        if (valor.metaType().id() == QMetaType::QDateTime)
            return valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        // Fifteen significant digits keep a whole number such as 1234567 out of exponent form.
        if (valor.metaType().id() == QMetaType::Double)
            return QString::number(valor.toDouble(), 'g', 15);
        if (index.column() == colunaMensagem)
            return m_textoDaMensagem(valor.toString());
        return valor.toString();
    case Qt::ToolTipRole:
        // The description and the reason may be cut in their columns; the
        // reason as stored, with what the grid leaves out.
        if (index.column() == colunaDescricao || index.column() == colunaMensagem)
            return valor.toString();
        if (index.column() == colunaSerial && !linha.textoCaixa.isEmpty())
            return linha.textoCaixa;
        return QVariant();
    case Qt::TextAlignmentRole:
        return coluna.direita ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::BackgroundRole: {
        const QColor cor = corDaMensagem(m_linhas[index.row()].valores[TGradeProducaoModel::colunaMensagem]);
        return cor.isValid() ? QVariant(cor) : QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant TGradeProducaoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= quantidadeColunas)
        return QVariant();
    if (role == Qt::DisplayRole)
        return TextoControle(QString::fromUtf8(colunas[section].titulo));
    if (role == Qt::TextAlignmentRole && colunas[section].direita)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

int TGradeProducaoModel::larguraColuna(int coluna)
{
    // The index is not checked here: coluna must be from 0 to 10.
    return colunas[coluna].largura;
}
