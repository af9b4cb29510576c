/*
 * Single-pick dialog that closes by itself when a search leaves one row. Open builds the statement
 * with an optional first sort, prepares the panel, takes the row identifiers out of the column
 * list and shows the dialog. Each reload of the grid passes through GradeRecarregada, which hides
 * the identifier columns but keeps them in the data, so ResultField still counts them.
 */
#include "search/pesquisa_global5.h"

#include "platform/exception_guard.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : FormularioPesquisaFiltro(QStringLiteral("&Localizar"), OperadoresPesquisa5(), parent)
{
    resize(540, 438);
    DBGrid1 = m_grade;
    TitulosEmNegrito();

    B_Localiza = AdicionarBotao(QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"));
    // The search text starts empty; from then on textChanged keeps the button enabled only while
    // there is text.
    B_Localiza->setEnabled(false);
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString &texto) { B_Localiza->setEnabled(!texto.isEmpty()); });
    connect(B_Localiza, &QToolButton::clicked, this, [this] { platform::guarded([this] { B_LocalizaClick(); }); });
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    Query.close();
    const auto fechar = qScopeGuard([this] { Query.close(); });
    // A blank OrderField gives an empty line, which means no first sort. Otherwise the name
    // becomes a quoted identifier before it enters the statement.
    const QString ordem = OrderField.trimmed().isEmpty()
                              ? QString()
                              : QStringLiteral("ORDER BY ") + IdentificadorColuna(NomeServidor({}, OrderField));
    AbrirInstrucao(QStringLiteral("SELECT * FROM ("), SQL, FechamentoPesquisa, ordem);
    this->ResultField = ResultField;
    PrepararPainel(B_Localiza, Style, DefaultField, DefaultOperator);
    AjustarColunas();
    // DefaultField counted the row identifier; the selection stays on its column.
    for (int item = ComboBox1->count() - 1; item >= 0; --item) {
        if (EhIdentificadorLinha(ComboBox1->itemText(item)))
            ComboBox1->removeItem(item);
    }

    if (!Exibir(SQL))
        return QVariant();
    return ValorAtual(ResultField - 1);
}

void TF_PesquisaGlobal5::Pesquisar()
{
    B_LocalizaClick();
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    if (!ExecutarPesquisa([this] { AplicarFiltro(); }))
        return;
    // Exactly one row counts as the choice. With none or several the dialog stays open for another
    // search.
    if (m_dados.Linhas() == 1)
        B_OKClick();
}

void TF_PesquisaGlobal5::TituloClicado(int posicao)
{
    DBGrid1TitleClick(posicao);
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int coluna)
{
    OrdenarPelaColuna(coluna);
}

void TF_PesquisaGlobal5::GradeRecarregada()
{
    // Sets the state of each column, not just the hidden ones, so a column hidden for an earlier
    // statement shows again when its name is an ordinary one.
    for (int coluna = 0; coluna < m_dados.columnCount(); ++coluna)
        DBGrid1->setColumnHidden(coluna, EhIdentificadorLinha(m_dados.headerData(coluna, Qt::Horizontal).toString()));
}

void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    FormularioPesquisaFiltro::showEvent(event);
    // Tag is 1 while the filter panel is on; otherwise the operator can only pick from the grid,
    // so the grid gets the focus.
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}
