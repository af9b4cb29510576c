#pragma once

#include "db/query.h"
#include "search/grade_pesquisa.h"

#include <QDialog>
#include <QList>
#include <functional>

class QAction;
class QMenu;
class QTableView;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// What every search dialog shares: the white tool bar with OK and Cancel, the
// read-only grid over the dialog's query and the grid's pop-up menu (its
// first item, the search, F3; "OK" Enter; "Cancela" Esc).
class FormularioPesquisa : public QDialog {
    Q_OBJECT
public:
    FormularioPesquisa(const QString &itemPesquisa, QWidget *parent = nullptr);

    void B_OKClick();
    void B_CancelaClick();

    db::Query Query;
    QToolBar *ToolBar1;
    QToolButton *B_OK;
    QToolButton *B_Cancela;
    QMenu *PopupMenu1;
    QAction *Localizar1;
    QAction *OK1;
    QAction *Cancela1;

    // The grid's current row, or -1 when the grid is empty.
    int LinhaAtual() const;

    // Puts every registered text in the operator's language; the dialogs are
    // created at load time, before the host chose the language.
    void TraduzirTextos();

protected:
    // Registers a text shown in the operator's language and applies it.
    void Traduzivel(const QString &portugues, std::function<void(const QString &)> aplicar);
    // Fits the columns to their contents (the grid's width is kept filled).
    void AjustarColunas();
    // A tool-bar button at the end of the bar.
    QToolButton *AdicionarBotao(const QString &texto, const QString &dica);
    // Reads the open (or closed) query into the grid and goes to its first row.
    void RecarregarGrade();
    // After every reading of the query into the grid.
    virtual void GradeRecarregada() {}
    // The value of a column (0-based) of the grid's current row; null on an empty grid.
    QVariant ValorAtual(int coluna) const;
    // Places the dialog in the middle of its screen.
    void Centralizar();
    // Shows the dialog modally through the operator-dialog seam; true on OK.
    // Without a screen the seam answers with the default button, OK.
    bool Exibir(const QString &descricao);
    // The search of the grid menu's first item and of F3.
    virtual void Pesquisar() = 0;
    // A click on a column title (the grid position clicked).
    virtual void TituloClicado(int posicao) = 0;
    // A double click on a grid row presses OK.
    virtual void DuploClique(int linha);

    // The caller's statement, before any search or sort rewrote it.
    QString m_sqlChamador;
    QTableView *m_grade;
    GradePesquisa m_dados;
    QVBoxLayout *m_layout;

private:
    struct TextoTraduzivel {
        QString portugues;
        std::function<void(const QString &)> aplicar;
    };
    QList<TextoTraduzivel> m_traduziveis;
};
