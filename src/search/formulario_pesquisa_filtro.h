#pragma once

#include "search/filtro_pesquisa.h"
#include "search/formulario_pesquisa.h"
#include "search/instrucao_pesquisa.h"

#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// Closing line of the single-pick wrapper: PostgreSQL 15 wants an alias for
// a subquery in FROM where the original database did not.
extern const QString FechamentoPesquisa;

// The search dialogs that filter by one column: the filter panel (search text,
// column list, operator list, case options) and the engine that rewrites the
// filter and sort slots of the statement and reopens the query.
class FormularioPesquisaFiltro : public FormularioPesquisa {
    Q_OBJECT
public:
    FormularioPesquisaFiltro(const QString &itemPesquisa, const QStringList &operadores,
                             QWidget *parent = nullptr);

    QFrame *Panel1;
    QLineEdit *Word_Search;
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;
    QMenu *PopupMenu2;
    QAction *Localizar2;
    // Whether the filter panel is on.
    int Tag = 0;

    const QStringList &LinhasInstrucao() const { return m_instrucao.Linhas(); }

protected:
    // Builds the statement around the caller's (with a first sort line when
    // given), opens it and takes its columns.
    void AbrirInstrucao(const QString &abertura, const QString &sql, const QString &fechamento,
                        const QString &linhaOrdem = QString());
    // Shows or hides the filter panel with its search button; when shown, the
    // lists start on DefaultField and DefaultOperator (1-based).
    void PrepararPainel(QToolButton *botaoPesquisa, pgStyle Style, int DefaultField, int DefaultOperator);
    // Title click: the sort slot gets the clicked column, ascending.
    void OrdenarPelaColuna(int posicao);
    // Bold column titles of the single-pick grids.
    void TitulosEmNegrito();
    // Fills the column list with the query's columns; each item keeps its column.
    void PreencherColunas();
    // The column of a column-list item.
    const ColunaPesquisa &ColunaDoItem(int item) const;
    // Puts the filter of the panel's column, operator, case option and text in
    // the filter slot; the text is only ever bound.
    void AplicarFiltro();
    // Loads the statement into the query, binds the filter's text, opens it
    // and reads it into the grid (an empty grid when opening fails).
    void Reabrir();
    // Builds the statement of a search and opens it. A value the column
    // cannot take is told to the operator (false); the statement and the rows
    // shown stay those of the last search and the search text keeps the focus.
    bool ExecutarPesquisa(const std::function<void()> &montarInstrucao);

    InstrucaoPesquisa m_instrucao;
    QList<ColunaPesquisa> m_colunas;
    std::optional<QString> m_valorFiltro;

private:
    void AbrirConsulta();

    bool m_valorRecusado = false;
};
