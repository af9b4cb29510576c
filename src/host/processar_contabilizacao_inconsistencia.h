#pragma once

#include "db/query.h"
#include "forms/form5.h"
#include "forms/report/report.h"

class QTableView;
class QToolButton;
class QueryTableModel;

// The inconsistencies of a failed online accounting posting, listed and
// printable. The error dialog opens it when such a posting fails.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);

    // Closes and reopens the list and refreshes the grid.
    void AbrirInconsistencias();
    void B_ImprimeClick();
    // "Relação Inconsistências Contabilização" over the list, with the company
    // and the period in its header.
    report::Report Relatorio();

    db::Query Q_Inconsistencia;
    QueryTableModel *DS_Inconsistencia;
    QTableView *cxGrid1;
    QToolButton *B_Imprime;
    QString sEmpresaContabil;
    QString sPeriodoContabil;
};

// Creates the review, reopens its list, shows it modally only when the list
// has rows, and releases it.
void RevisarInconsistenciasContabeis();
