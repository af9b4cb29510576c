/*
 * Single-pick dialog built on the shared filter panel. Open wraps the caller's statement, sets up
 * the panel, shows the dialog and returns one value of the current row. While it is shown, the
 * button and Pesquisar lead to ExecutarPesquisa, and title clicks to OrdenarPelaColuna.
 */
#include "search/pesquisa_global2.h"

#include "platform/exception_guard.h"

#include <QAction>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : FormularioPesquisaFiltro(QStringLiteral("&Localizar"), OperadoresPesquisa2(), parent)
{
    resize(705, 440);
    DBGrid1 = m_grade;
    TitulosEmNegrito();
    Traduzivel(QStringLiteral("&Localizar"), [this](const QString &texto) { Localizar2->setText(texto); });

    B_Pesquisa = AdicionarBotao(QStringLiteral("&Pesquisar"), QString());
    connect(B_Pesquisa, &QToolButton::clicked, this, [this] { platform::guarded([this] { B_PesquisaClick(); }); });
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    Query.close();
    // Closes the query on each way out, after the return value has been taken.
    const auto fechar = qScopeGuard([this] { Query.close(); });
    AbrirInstrucao(QStringLiteral("SELECT * FROM ("), SQL, FechamentoPesquisa);
    // The parameter hides the member of the same name, so this-> is needed to store it.
    this->ResultField = ResultField;
    // Comes after AbrirInstrucao because DefaultField picks one of the columns found by opening
    // the statement.
    PrepararPainel(B_Pesquisa, Style, DefaultField, DefaultOperator);
    AjustarColunas();

    if (!Exibir(SQL))
        return QVariant();
    return ValorAtual(ResultField - 1);
}

void TF_PesquisaGlobal2::Pesquisar()
{
    B_PesquisaClick();
}

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    // The result is not used: a refused value has already been told to the operator, and the
    // dialog stays open however many rows are found.
    ExecutarPesquisa([this] { AplicarFiltro(); });
}

void TF_PesquisaGlobal2::TituloClicado(int posicao)
{
    DBGrid1TitleClick(posicao);
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int coluna)
{
    OrdenarPelaColuna(coluna);
}

void TF_PesquisaGlobal2::showEvent(QShowEvent *event)
{
    FormularioPesquisaFiltro::showEvent(event);
    Centralizar();
    // isVisibleTo asks whether the field is hidden within the dialog, whatever the state of the
    // dialog itself. With the panel off, the focus stays where it is.
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
}
