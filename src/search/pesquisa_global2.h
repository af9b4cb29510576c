#pragma once

#include "search/formulario_pesquisa_filtro.h"

#include <QVariant>

// The search dialog variant with "Contendo" first: the same filter and sort,
// without single-row acceptance, row identifier handling or a first sort.
class TF_PesquisaGlobal2 : public FormularioPesquisaFiltro {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);

    // The chosen row's value of column ResultField (1-based), or null when cancelled.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    void B_PesquisaClick();
    void DBGrid1TitleClick(int coluna);

    QToolButton *B_Pesquisa;
    QTableView *DBGrid1;
    int ResultField = 1;

protected:
    void Pesquisar() override;
    void TituloClicado(int posicao) override;
    void showEvent(QShowEvent *event) override;
};

extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
