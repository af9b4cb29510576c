#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace db {
class Query;
}

// Background of a log row by the error code in its message: light red for
// refusals and failures, light yellow for a box already used, light green
// for a failed label since printed as a second copy, orange for one whose
// second copy is uncertain, none for a recorded box.
QColor corDaMensagem(const QVariant &mensagem);

// The grid's message for a failed label whose second copy has been printed
// (the log row itself keeps its error).
inline const QString SegundaViaImpressa = QStringLiteral("Etiqueta impressa de novo (2ª via)");
inline const QColor corSegundaViaImpressa{170, 230, 170};
// A failed label whose second copy may or may not have printed: a
// supervisor releases or confirms it; until then it is never printed again.
inline const QString SegundaViaIncerta = QStringLiteral("2ª via incerta: talvez impressa, a confirmar");
inline const QColor corSegundaViaIncerta{255, 190, 90};

// The day's production log as the station's grid: eleven read-only columns,
// newest row first, rows coloured by their error code.
class TGradeProducaoModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // How the reason column shows a row's stored message: the station's
    // vocabulary, which the grid does not own.
    using TextoDaMensagem = std::function<QString(const QString &gravada)>;

    explicit TGradeProducaoModel(TextoDaMensagem textoDaMensagem, QObject *parent = nullptr);

    // Copies every row of the open log query.
    void carregar(db::Query &query);
    // The open query holds the rows after log id `desde`: they replace the
    // grid's rows after it, on top, leaving the older ones as they are; a
    // row still there keeps its place (and the view its selection of it).
    // Older rows the query holds too are updated where they stand.
    void substituirDesde(qint64 desde, db::Query &query);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The design's width of a column.
    static int larguraColuna(int coluna);
    // Rows whose label was just offered again and did not print, with the
    // reason, shown in their message until the next reprint.
    void mostrarFalhasReimpressao(const QHash<qint64, QString> &falhas);

    // The log id (id_producao_automatica) of a grid row.
    qint64 idDaLinha(int linha) const { return m_linhas.at(linha).id; }
    // The grid row of a log id; -1 when the grid does not show it.
    // The rows are newest first, so it is found by halving.
    int linhaDoId(qint64 id) const;
    static constexpr int colunaSerial = 1;
    static constexpr int colunaDescricao = 3;
    static constexpr int colunaNumero = 9;
    static constexpr int colunaMensagem = 10;

private:
    struct Linha {
        qint64 id;
        QList<QVariant> valores;
        // The box text as the conveyor sent it (string_plc), or empty.
        QString textoCaixa;
        bool operator==(const Linha &) const = default;
    };
    // The pre-label number of the row, or the one its box text carries when
    // the log has none (a box unknown to the plant).
    QVariant serialDaLinha(const Linha &linha) const;
    static QList<Linha> lerLinhas(db::Query &query);

    QList<Linha> m_linhas;
    QHash<qint64, QString> m_falhasReimpressao;
    TextoDaMensagem m_textoDaMensagem;
};
