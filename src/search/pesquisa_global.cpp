/*
 * Runs a search over a statement the caller has already put in Query, with ResultField and
 * WordSearch set beforehand. Open binds the search text, opens the query, shows the dialog and
 * copies the chosen row, so GetResults still works after the query is closed. Each search only
 * binds a new value and reopens; a title click rewrites the statement through OrdenarPorTitulo.
 */
#include "search/pesquisa_global.h"

#include "db/database_error.h"
#include "platform/exception_guard.h"
#include "search/cursor_ocupado.h"
#include "search/filtro_pesquisa.h"
#include "search/ordenacao_grade.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent) : FormularioPesquisa(QStringLiteral("&Pesquisar"), parent)
{
    resize(426, 336);
    DBGrid1 = m_grade;
    Panel1 = new QFrame(this);
    auto *painel = new QVBoxLayout(Panel1);
    auto *linhaPesquisa = new QHBoxLayout;
    Word_Search = new QLineEdit(Panel1);
    B_Pesquisa = new QPushButton(Panel1);
    Traduzivel(QStringLiteral("&Pesquisar"), [this](const QString &texto) { B_Pesquisa->setText(texto); });
    B_Pesquisa->setAutoDefault(false);
    linhaPesquisa->addWidget(Word_Search, 1);
    linhaPesquisa->addWidget(B_Pesquisa);
    painel->addLayout(linhaPesquisa);
    auto *linhaModo = new QHBoxLayout;
    Label1 = new QLabel(Panel1);
    Traduzivel(QStringLiteral("Modo de Pesquisa:"), [this](const QString &texto) { Label1->setText(texto); });
    // Each entry refers to the member pointer itself, so the loop below creates a button and
    // stores it in its member in one step.
    const struct {
        QRadioButton *&botao;
        const char *texto;
        const char *dica;
    } modos[] = {
        {RadioButton1, "Conteúdo", "Considera o conteúdo do campo para executar a pesquisa"},
        {RadioButton2, "Iniciado por", "Considera o início do campo para executar a pesquisa"},
        {RadioButton3, "Finalizado por", "Considera o final do campo para executar a pesquisa"},
    };
    for (const auto &modo : modos) {
        // The lambdas capture this plain pointer, which stays valid after the table of modes is
        // gone at the end of the constructor.
        QRadioButton *botao = modo.botao = new QRadioButton(Panel1);
        Traduzivel(QString::fromUtf8(modo.texto), [botao](const QString &texto) { botao->setText(texto); });
        Traduzivel(QString::fromUtf8(modo.dica), [botao](const QString &texto) { botao->setToolTip(texto); });
    }
    RadioButton1->setChecked(true);
    linhaModo->addWidget(Label1);
    for (QRadioButton *modo : {RadioButton1, RadioButton2, RadioButton3})
        linhaModo->addWidget(modo);
    linhaModo->addStretch();
    painel->addLayout(linhaModo);
    m_layout->addWidget(Panel1);
    m_layout->addWidget(m_grade, 1);

    PopupMenu2 = new QMenu(this);
    Localizar2 = PopupMenu2->addAction(QString());
    Traduzivel(QStringLiteral("&Localizar"), [this](const QString &texto) { Localizar2->setText(texto); });
    Localizar2->setShortcut(QKeySequence(Qt::Key_Return));
    // With the action added to Panel1, Return starts a search only while the focus is inside the
    // filter panel, not in the grid.
    Localizar2->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Panel1->addAction(Localizar2);
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(Panel1->mapToGlobal(pos)); });
    connect(Localizar2, &QAction::triggered, this, [this] { platform::guarded([this] { B_PesquisaClick(); }); });
    connect(B_Pesquisa, &QPushButton::clicked, this, [this] { platform::guarded([this] { B_PesquisaClick(); }); });
}

QVariant TF_PesquisaGlobal::Open()
{
    // Closes the query on each way out, cancel and exceptions included. The answer is read from
    // the rows in memory.
    const auto fechar = qScopeGuard([this] { Query.close(); });
    FormShow();
    if (!Exibir(Query.sqlText()))
        return QVariant();
    // Reached only after an accepted dialog, so a cancel leaves the row of the previous choice
    // available to GetResults.
    m_resultados.clear();
    // A negative row means that nothing is current; the loop then does not run and the kept row
    // stays empty.
    const int linha = LinhaAtual();
    for (int c = 0; linha >= 0 && c < m_dados.Colunas(); ++c)
        m_resultados.append(m_dados.Valor(linha, c));
    return ValorAtual(ResultField - 1);
}

// Index 1 is the first column. Before a row has been chosen the list is empty, so any index
// throws.
QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    if (index < 1 || index > m_resultados.size())
        throw db::DatabaseError(QStringLiteral("Campo %1 fora do intervalo.").arg(index));
    return m_resultados.at(index - 1);
}

// Prepares a fresh search. The text is cleared before the parameter is bound, so in the default
// mode the first list opens with "%%", which lets every non-null text through.
void TF_PesquisaGlobal::FormShow()
{
    m_sqlChamador = Query.sqlText();
    Localizar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    // Without WordSearch the parameter is left alone, as the statement need not have one.
    if (WordSearch)
        DefinirParametro();
    Query.close();
    Query.open();
    RecarregarGrade();
    AjustarColunas();
}

void TF_PesquisaGlobal::showEvent(QShowEvent *event)
{
    FormularioPesquisa::showEvent(event);
    Centralizar();
    // The field is hidden when WordSearch is off, so it gets the focus only when it is on.
    if (WordSearch)
        Word_Search->setFocus();
}

// Turns the typed text into a LIKE pattern. For "jo" the modes give "%JO%" for content, "JO%" for
// the start and "%JO" for the end. The value is bound both times and does not become part of a
// statement.
void TF_PesquisaGlobal::DefinirParametro()
{
    // The server's own upper case, as the caller's statement folds its
    // column with it: accented letters match too.
    db::Query caixa;
    caixa.addLine(QStringLiteral("select upper(cast(:valor as text)) valor"));
    caixa.paramByName(QStringLiteral("valor")).setAsString(Word_Search->text().trimmed());
    caixa.open();
    // The caller's LIKE keeps its default escape; a typed backslash is doubled to stay literal.
    QString valor = caixa.fieldByName(QStringLiteral("valor")).asString().replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // RadioButton1 has no test of its own; it is the last branch, so content is also the fallback.
    if (RadioButton2->isChecked())
        valor = valor + QLatin1Char('%');
    else if (RadioButton3->isChecked())
        valor = QLatin1Char('%') + valor;
    else
        valor = QLatin1Char('%') + valor + QLatin1Char('%');
    Query.paramByName(QStringLiteral("WordSearch")).setAsString(valor);
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    CursorOcupado cursor;
    // Runs even when opening throws, so the grid follows the state of the query and does not go on
    // showing the earlier rows.
    const auto recarregar = qScopeGuard([this] { RecarregarGrade(); });
    // Bound before closing: if the upper-case query fails, the current result is still open.
    DefinirParametro();
    Query.close();
    Query.open();
}

void TF_PesquisaGlobal::Pesquisar()
{
    B_PesquisaClick();
}

void TF_PesquisaGlobal::TituloClicado(int posicao)
{
    // Grid positions are used directly as field numbers here, so a click outside the fields, or on
    // a closed query, is ignored.
    if (!Query.isActive() || posicao < 0 || posicao >= Query.fieldCount())
        return;
    // Also covers the case where OrdenarPorTitulo falls back to the old statement or throws.
    const auto recarregar = qScopeGuard([this] { RecarregarGrade(); });
    OrdenarPorTitulo(Query, IdentificadorColuna(Query.serverFieldName(posicao)));
}
