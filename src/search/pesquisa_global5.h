#pragma once

#include "search/formulario_pesquisa_filtro.h"

#include <QVariant>

// The most complete single-pick search dialog: a filter that accepts a single
// resulting row at once, a sort by title click, row identifiers hidden.
class TF_PesquisaGlobal5 : public FormularioPesquisaFiltro {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);

    // The chosen row's value of column ResultField (1-based), or null when cancelled.
    // DefaultField and DefaultOperator are 1-based positions in the two lists.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField);

    void B_LocalizaClick();
    void DBGrid1TitleClick(int coluna);

    QToolButton *B_Localiza;
    QTableView *DBGrid1;
    int ResultField = 1;

protected:
    void Pesquisar() override;
    void TituloClicado(int posicao) override;
    void GradeRecarregada() override;
    void showEvent(QShowEvent *event) override;
};

extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
