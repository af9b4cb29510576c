#pragma once

#include "search/formulario_pesquisa_filtro.h"

#include <QVariant>
#include <optional>

class QCheckBox;

// What the caller of the report search fills before Open; every way out of
// Open puts these values back.
struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;     // with multiple selection: 0-based column returned per ticked row
    QVariant DefaultField = 2;    // 1-based position in the column list
    QVariant DefaultOperator = 3; // 1-based position in the operator list ("Contendo")
    QString nomeCampoAtivo;       // active-flag column (1 active, 0 inactive); empty for none
    pgStyle Style = pgWordSearch; // kept for the caller; the filter panel is always shown
    bool utilizaMultiplasSelecao = false;
};

// The search that chooses values for report filters: the filter engine of the
// single-pick dialogs, optional multiple selection through a SEL tick column
// (kept in memory only), an optional active/inactive filter, and a list of
// texts as the result.
class TF_PesquisaGlobal5Report : public FormularioPesquisaFiltro {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);

    // The chosen texts, or none when the user cancels or opening fails.
    std::optional<QStringList> Open();

    void B_LocalizaClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    TParametrosPesquisa parametrosPesquisa;
    QToolButton *B_Localiza;
    QFrame *pnlAtivo;
    QCheckBox *chkAtivos;
    QCheckBox *chkInativos;
    QFrame *pnlMultiplasSelecao;
    QToolButton *b_SelecionarTodos;
    QToolButton *b_DesmarcarTodos;
    QToolButton *b_InverterSelecao;
    QTableView *cxGrid1;

    // Grid positions: the tick column, nine data columns, the active flag.
    static constexpr int grdColunSelecionado = 0;
    static constexpr int grdAtivo = 10;

protected:
    void Pesquisar() override;
    void TituloClicado(int posicao) override;
    void DuploClique(int linha) override;
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *BotaoSelecao(QWidget *parent, const QString &texto, const QString &dica);
    void PrepararGrade();
    void FormShow();
    QStringList Resultado() const;
    int ColunaSel() const;
    // Sets SEL on every row from its current value.
    template <typename Regra>
    void MarcarTodas(Regra regra);

    bool m_comAtivo = false;
    int m_colunaSel = -1;
    int m_colunaAtivo = -1;
    bool m_exibido = false;
};

extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
