/*
 * Search dialog that returns either one whole row or one column of several ticked rows. The caller
 * fills parametrosPesquisa and calls Open, which opens the statement, lets PrepararGrade lay out
 * the columns and runs a first search through FormShow before anything is shown. Each search goes
 * through B_LocalizaClick, which rebuilds the statement and accepts a single row at once. Ticks
 * live only in m_dados, and Resultado reads the answer from there. Open resets the parameters when
 * it ends, so they must be filled again for each call.
 */
#include "search/pesquisa_global5_report.h"

#include "db/database_error.h"
#include "platform/control_text.h"
#include "platform/exception_guard.h"
#include "platform/operator_dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

QToolButton *TF_PesquisaGlobal5Report::BotaoSelecao(QWidget *parent, const QString &texto, const QString &dica)
{
    auto *botao = new QToolButton(parent);
    botao->setText(texto);
    // Only the hint goes through Traduzivel; the button's symbol is the same in every language.
    Traduzivel(dica, [botao](const QString &traduzida) { botao->setToolTip(traduzida); });
    return botao;
}

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : FormularioPesquisaFiltro(QStringLiteral("&Localizar"), OperadoresPesquisa5(), parent)
{
    resize(526, 380);
    cxGrid1 = m_grade;
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QPalette cores = cxGrid1->palette();
    cores.setColor(QPalette::Highlight, QColor(10, 36, 106));
    cores.setColor(QPalette::HighlightedText, Qt::white);
    cxGrid1->setPalette(cores);

    B_Localiza = AdicionarBotao(QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString &texto) { B_Localiza->setEnabled(!texto.isEmpty()); });
    connect(B_Localiza, &QToolButton::clicked, this, [this] { platform::guarded([this] { B_LocalizaClick(); }); });

    pnlAtivo = new QFrame(this);
    auto *ativo = new QHBoxLayout(pnlAtivo);
    chkAtivos = new QCheckBox(pnlAtivo);
    chkInativos = new QCheckBox(pnlAtivo);
    Traduzivel(QStringLiteral("Ativos"), [this](const QString &texto) { chkAtivos->setText(texto); });
    Traduzivel(QStringLiteral("Inativos"), [this](const QString &texto) { chkInativos->setText(texto); });
    ativo->addWidget(chkAtivos);
    ativo->addWidget(chkInativos);
    ativo->addStretch();
    // clicked is emitted for the operator's clicks but not for setChecked, so FormShow can set
    // both boxes without starting extra searches.
    for (QCheckBox *situacao : {chkAtivos, chkInativos})
        connect(situacao, &QCheckBox::clicked, this, [this] { platform::guarded([this] { B_LocalizaClick(); }); });

    pnlMultiplasSelecao = new QFrame(this);
    auto *selecao = new QHBoxLayout(pnlMultiplasSelecao);
    b_SelecionarTodos = BotaoSelecao(pnlMultiplasSelecao, QStringLiteral("✔"), QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = BotaoSelecao(pnlMultiplasSelecao, QStringLiteral("✘"), QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = BotaoSelecao(pnlMultiplasSelecao, QStringLiteral("⇄"), QStringLiteral("Inverter Seleção"));
    for (QToolButton *botao : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao})
        selecao->addWidget(botao);
    selecao->addStretch();
    connect(b_SelecionarTodos, &QToolButton::clicked, this,
            [this] { platform::guarded([this] { b_SelecionarTodosClick(); }); });
    connect(b_DesmarcarTodos, &QToolButton::clicked, this,
            [this] { platform::guarded([this] { b_DesmarcarTodosClick(); }); });
    connect(b_InverterSelecao, &QToolButton::clicked, this,
            [this] { platform::guarded([this] { b_InverterSelecaoClick(); }); });

    m_layout->insertWidget(m_layout->indexOf(m_grade), pnlAtivo);
    // The grid's index is looked up again because the first insertion moved it; this panel ends up
    // between pnlAtivo and the grid.
    m_layout->insertWidget(m_layout->indexOf(m_grade), pnlMultiplasSelecao);
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    // Runs after the return value is built, so Resultado still sees the parameters. Clearing them
    // keeps one search from inheriting the options of the one before.
    const auto fim = qScopeGuard([this] {
        parametrosPesquisa = TParametrosPesquisa();
        Query.close();
    });
    try {
        // A reference, not a copy: the ATIVO name filled in below must also reach PrepararGrade
        // and B_LocalizaClick.
        TParametrosPesquisa &p = parametrosPesquisa;
        pnlMultiplasSelecao->setVisible(p.utilizaMultiplasSelecao);
        // Without a given name, a statement that mentions ATIVO in any case turns on the situation
        // filter.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        m_comAtivo = !p.nomeCampoAtivo.isEmpty();
        pnlAtivo->setVisible(m_comAtivo);

        AbrirInstrucao(QStringLiteral("SELECT T.*  FROM ("), p.Sql, QStringLiteral(") T "));
        B_Localiza->show();
        Panel1->show();
        Localizar1->setEnabled(true);
        PrepararGrade();
        // Positions count from 1, so 1 becomes item 0 and 0 becomes -1, no selection. They count
        // the list as PrepararGrade leaves it, without the ATIVO and SEL columns.
        ComboBox1->setCurrentIndex(p.DefaultField.toInt() - 1);
        ComboBox2->setCurrentIndex(p.DefaultOperator.toInt() - 1);
        Tag = 1;

        // The first search can accept before the dialog is shown, so an acceptance left from an
        // earlier opening must not be taken for a new one.
        setResult(QDialog::Rejected);
        // showEvent sets it to true, which tells below whether the dialog really appeared.
        m_exibido = false;
        FormShow();
        // The first list may already have chosen its single row, which is
        // returned as it is, as when accepted after showing.
        const bool aceitaSemExibir = result() == QDialog::Accepted;
        if (!aceitaSemExibir && !Exibir(p.Sql))
            return std::nullopt;
        // Without a screen the answer stands for a double click on the current row.
        if (!aceitaSemExibir && !m_exibido && p.utilizaMultiplasSelecao && LinhaAtual() >= 0)
            m_dados.Marcar(LinhaAtual(), ColunaSel(), true);
        return Resultado();
    } catch (...) {
        return std::nullopt;
    }
}

// Maps query columns to fixed grid positions: 0 for the tick, grdAtivo for the active column, data
// in between. With multiple selection, SEL and NOME go to 0 and 1, so SEL has to be the first
// column to land under the check box. With a single pick, NOME and CIDADE go to 1 and 2, and 0
// stays empty.
void TF_PesquisaGlobal5Report::PrepararGrade()
{
    const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
    const QString ativo = parametrosPesquisa.nomeCampoAtivo.toUpper();
    PreencherColunas();
    m_colunaAtivo = -1;
    m_colunaSel = -1;
    QVector<int> posicoes(grdAtivo + 1, -1);
    for (int c = 0; c < m_colunas.size(); ++c) {
        const QString nome = m_colunas[c].nome.toUpper();
        if (nome == ativo)
            m_colunaAtivo = c;
        if (multipla && nome == QLatin1String("SEL"))
            m_colunaSel = c;
        const int posicao = multipla ? c : c + 1;
        // A column past the last data position gets no place in the grid, but stays in m_dados and
        // so in the answer.
        if (posicao < grdAtivo)
            posicoes[posicao] = c;
    }
    // The active column also gets the last position, which is hidden below; the red rows use its
    // column number, not this position.
    posicoes[grdAtivo] = m_colunaAtivo;
    m_dados.DefinirPosicoes(posicoes);
    m_dados.DefinirMarcacao(multipla ? grdColunSelecionado : -1);
    m_dados.DefinirColunaAtivo(m_comAtivo ? m_colunaAtivo : -1);

    // Must come before the count below, so that the active column is not counted among those
    // shown.
    if (m_colunaAtivo >= 0)
        ComboBox1->removeItem(ComboBox1->findData(m_colunaAtivo));
    // Up to nine data columns are shown; the tick column only with multiple selection.
    const int mostradas = int(ComboBox1->count()) + (multipla ? 0 : 1);
    for (int posicao = 0; posicao <= grdAtivo; ++posicao)
        cxGrid1->setColumnHidden(posicao, posicao >= mostradas || posicao == grdAtivo ||
                                              (posicao == grdColunSelecionado && !multipla));
    QHeaderView *titulos = cxGrid1->horizontalHeader();
    // Up to three items share the width of the grid. With more, columns take the width of their
    // contents and can be dragged, the first data column being at least 50 wide.
    if (ComboBox1->count() > 3) {
        titulos->setSectionResizeMode(QHeaderView::Interactive);
        cxGrid1->resizeColumnsToContents();
        titulos->resizeSection(1, qMax(titulos->sectionSize(1), 50));
    } else {
        titulos->setSectionResizeMode(QHeaderView::Stretch);
    }
    // Has to follow the calls above, which set the mode of all sections and would undo this one.
    titulos->setSectionResizeMode(grdColunSelecionado, QHeaderView::Fixed);
    titulos->resizeSection(grdColunSelecionado, 41);
    // Removed only now because the count above needed it; a tick column is not something to search
    // by.
    if (m_colunaSel >= 0)
        ComboBox1->removeItem(ComboBox1->findData(m_colunaSel));
}

// Every opening starts with active records only. The search replaces the unfiltered rows read by
// Open and may already accept a single one.
void TF_PesquisaGlobal5Report::FormShow()
{
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent *event)
{
    FormularioPesquisaFiltro::showEvent(event);
    m_exibido = true;
    Word_Search->setFocus();
    Word_Search->selectAll();
}

void TF_PesquisaGlobal5Report::Pesquisar()
{
    B_LocalizaClick();
}

// Titles do not sort here. The line after the sort marker holds the situation condition, and
// SubstituirOrdem would drop it.
void TF_PesquisaGlobal5Report::TituloClicado(int) {}

void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    // With both boxes off nothing could match, so the operator is told and the rows shown stay as
    // they are.
    if (m_comAtivo && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        platform::messageBox(QMessageBox::Information, platform::controlText(QStringLiteral("Informação")),
                             platform::controlText(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !")));
        return;
    }
    const bool aberta = ExecutarPesquisa([this] {
        // Each filter starts from the caller's unfiltered statement.
        m_instrucao.Montar(QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "));
        AplicarFiltro();
        // Ativos alone adds AND column = 1, Inativos alone AND column = 0, and both together an
        // empty line that restricts nothing. The line follows the sort marker, which is a mere
        // comment, so it continues the filter condition. That holds because Montar has just
        // removed any sort line.
        if (m_comAtivo) {
            const QString coluna = IdentificadorColuna(NomeServidor(m_colunas, parametrosPesquisa.nomeCampoAtivo));
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                m_instrucao.AdicionarLinha(QStringLiteral("AND %1 = 1").arg(coluna));
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                m_instrucao.AdicionarLinha(QStringLiteral("AND %1 = 0").arg(coluna));
            else
                m_instrucao.AdicionarLinha(QString());
        }
    });
    // A refused value keeps the old rows, so their number must not lead to an acceptance. The same
    // test runs in the first search, before the dialog is shown.
    if (aberta && m_dados.Linhas() == 1)
        B_OKClick();
}

// Throws instead of returning -1, since callers use the result directly as an index into the rows.
int TF_PesquisaGlobal5Report::ColunaSel() const
{
    if (m_colunaSel < 0)
        throw db::DatabaseError(QStringLiteral("Campo \"SEL\" não encontrado."));
    return m_colunaSel;
}

// Gives each row's current tick to the rule and stores what it returns. With a single pick or an
// empty grid it leaves before ColunaSel, which could throw there.
template <typename Regra>
void TF_PesquisaGlobal5Report::MarcarTodas(Regra regra)
{
    if (!parametrosPesquisa.utilizaMultiplasSelecao || m_dados.Linhas() == 0)
        return;
    const int sel = ColunaSel();
    for (int linha = 0; linha < m_dados.Linhas(); ++linha)
        m_dados.Marcar(linha, sel, regra(m_dados.Texto(linha, sel).toDouble() != 0));
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick()
{
    MarcarTodas([](bool) { return true; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick()
{
    MarcarTodas([](bool) { return false; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick()
{
    MarcarTodas([](bool marcado) { return !marcado; });
}

// With multiple selection the clicked row is ticked before accepting, so it joins the rows already
// ticked. A click outside the rows ticks nothing but still goes to B_OKClick.
void TF_PesquisaGlobal5Report::DuploClique(int linha)
{
    if (parametrosPesquisa.utilizaMultiplasSelecao && linha >= 0)
        m_dados.Marcar(linha, ColunaSel(), true);
    B_OKClick();
}

// The answer has two forms. With multiple selection and any number of rows but one, it lists the
// ResultField text of each ticked row: ticks on the first and third of three rows give two texts,
// and no ticks give an empty list. Otherwise it holds all columns of the current row, so a single
// remaining row comes back whole even when it is not ticked.
QStringList TF_PesquisaGlobal5Report::Resultado() const
{
    QStringList textos;
    const int linhas = m_dados.Linhas();
    if (parametrosPesquisa.utilizaMultiplasSelecao && linhas != 1) {
        const int sel = ColunaSel();
        // Counts from 0 here, unlike the single-pick dialogs, so the last valid number is the
        // column count minus 1.
        const int campo = parametrosPesquisa.ResultField.toInt();
        if (campo < 0 || campo >= m_dados.Colunas())
            throw db::DatabaseError(QStringLiteral("Campo %1 fora do intervalo.").arg(campo));
        for (int linha = 0; linha < linhas; ++linha) {
            if (m_dados.Texto(linha, sel).toDouble() == 1)
                textos.append(m_dados.Texto(linha, campo));
        }
        return textos;
    }
    const int linha = LinhaAtual();
    // Without a current row the list keeps its length, with an empty text for each column.
    for (int c = 0; c < m_dados.Colunas(); ++c)
        textos.append(linha >= 0 ? m_dados.Texto(linha, c) : QString());
    return textos;
}
