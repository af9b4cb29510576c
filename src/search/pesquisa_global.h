#pragma once

#include "search/formulario_pesquisa.h"

#include <QList>
#include <QVariant>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

// The older search dialog: the caller prepares Query with a statement that
// filters through the text parameter WordSearch; the search text fills that
// parameter by the chosen mode. Every column of the last chosen row is kept.
class TF_PesquisaGlobal : public FormularioPesquisa {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);

    // The chosen row's value of column ResultField (1-based), or null when cancelled.
    QVariant Open();
    // Column index (1-based) of the last row chosen with OK.
    QVariant GetResults(int index) const;

    void B_PesquisaClick();

    QFrame *Panel1;
    QLineEdit *Word_Search;
    QLabel *Label1;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QRadioButton *RadioButton3;
    QPushButton *B_Pesquisa;
    QTableView *DBGrid1;
    QMenu *PopupMenu2;
    QAction *Localizar2;
    int ResultField = 1;
    bool WordSearch = false;

protected:
    void Pesquisar() override;
    void TituloClicado(int posicao) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void DefinirParametro();

    QList<QVariant> m_resultados;
};

extern TF_PesquisaGlobal *F_PesquisaGlobal;
