#include "search/formulario_pesquisa_filtro.h"

#include "db/database_error.h"
#include "platform/control_text.h"
#include "platform/exception_guard.h"
#include "platform/operator_dialogs.h"
#include "search/cursor_ocupado.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QScopeGuard>
#include <QVBoxLayout>

const QString FechamentoPesquisa = QStringLiteral(") T");

FormularioPesquisaFiltro::FormularioPesquisaFiltro(const QString &itemPesquisa, const QStringList &operadores,
                                                   QWidget *parent)
    : FormularioPesquisa(itemPesquisa, parent)
{
    Panel1 = new QFrame(this);
    auto *painel = new QVBoxLayout(Panel1);
    auto *linhaPesquisa = new QHBoxLayout;
    Word_Search = new QLineEdit(Panel1);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox2 = new QComboBox(Panel1);
    // Each item keeps the Portuguese operator the filter is built from.
    for (int item = 0; item < operadores.size(); ++item) {
        ComboBox2->addItem(operadores[item], operadores[item]);
        Traduzivel(operadores[item], [this, item](const QString &texto) { ComboBox2->setItemText(item, texto); });
    }
    // The column list shows the longest column name whole; the search
    // text takes what is left.
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBox1->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    linhaPesquisa->addWidget(Word_Search, 1);
    linhaPesquisa->addWidget(ComboBox1);
    linhaPesquisa->addWidget(ComboBox2);
    painel->addLayout(linhaPesquisa);
    auto *linhaCaixa = new QHBoxLayout;
    RadioMaiuscula = new QRadioButton(Panel1);
    RadioMinuscula = new QRadioButton(Panel1);
    RadioIdentico = new QRadioButton(Panel1);
    Traduzivel(QStringLiteral("&Maiúsculas"), [this](const QString &texto) { RadioMaiuscula->setText(texto); });
    Traduzivel(QStringLiteral("Mi&núsculas"), [this](const QString &texto) { RadioMinuscula->setText(texto); });
    Traduzivel(QStringLiteral("&Idêntico"), [this](const QString &texto) { RadioIdentico->setText(texto); });
    RadioMaiuscula->setChecked(true);
    for (QRadioButton *opcao : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
        linhaCaixa->addWidget(opcao);
    linhaCaixa->addStretch();
    painel->addLayout(linhaCaixa);
    m_layout->addWidget(Panel1);
    m_layout->addWidget(m_grade, 1);

    // The search text's own menu replaces the edit's standard one.
    PopupMenu2 = new QMenu(this);
    Localizar2 = PopupMenu2->addAction(QString());
    Traduzivel(QStringLiteral("Localizar"), [this](const QString &texto) { Localizar2->setText(texto); });
    Localizar2->setShortcut(QKeySequence(Qt::Key_Return));
    Localizar2->setShortcutContext(Qt::WidgetShortcut);
    Word_Search->addAction(Localizar2);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(Word_Search->mapToGlobal(pos)); });
    // The search text's item searches, then hands the focus to the grid;
    // after a refused value the focus stays for the correction.
    connect(Localizar2, &QAction::triggered, this, [this] {
        m_valorRecusado = false;
        platform::guarded([this] { Pesquisar(); });
        if (!m_valorRecusado)
            m_grade->setFocus();
    });
}

void FormularioPesquisaFiltro::PreencherColunas()
{
    ComboBox1->clear();
    for (int c = 0; c < m_colunas.size(); ++c)
        ComboBox1->addItem(m_colunas[c].nome, c);
}

const ColunaPesquisa &FormularioPesquisaFiltro::ColunaDoItem(int item) const
{
    const int coluna = ComboBox1->itemData(item).toInt();
    if (item < 0 || coluna < 0 || coluna >= m_colunas.size())
        throw db::DatabaseError(QStringLiteral("Nenhuma coluna escolhida para a pesquisa."));
    return m_colunas[coluna];
}

void FormularioPesquisaFiltro::AplicarFiltro()
{
    const CaixaPesquisa caixa = RadioMinuscula->isChecked()  ? CaixaPesquisa::Minusculas
                                : RadioIdentico->isChecked() ? CaixaPesquisa::Identico
                                                             : CaixaPesquisa::Maiusculas;
    const FiltroPesquisa filtro =
        MontarFiltro(ColunaDoItem(ComboBox1->currentIndex()), caixa, ComboBox2->currentData().toString(),
                     Word_Search->text());
    m_instrucao.SubstituirFiltro(filtro.linha);
    m_valorFiltro = filtro.valor;
}

void FormularioPesquisaFiltro::AbrirConsulta()
{
    m_instrucao.Carregar(Query);
    if (m_valorFiltro)
        Query.paramByName(ParametroPesquisa).setAsString(*m_valorFiltro);
    Query.open();
}

void FormularioPesquisaFiltro::Reabrir()
{
    const auto recarregar = qScopeGuard([this] { RecarregarGrade(); });
    AbrirConsulta();
}

bool FormularioPesquisaFiltro::ExecutarPesquisa(const std::function<void()> &montarInstrucao)
{
    const InstrucaoPesquisa anterior = m_instrucao;
    const std::optional<QString> valorAnterior = m_valorFiltro;
    // On any failure the statement and the rows shown stay those of the last
    // search: the grid keeps its own copy of them.
    auto restaurar = [&] {
        m_instrucao = anterior;
        m_valorFiltro = valorAnterior;
    };
    try {
        CursorOcupado cursor;
        montarInstrucao();
        AbrirConsulta();
    } catch (const ValorRecusado &e) {
        restaurar();
        m_valorRecusado = true;
        platform::messageBox(QMessageBox::Warning, platform::controlText(QStringLiteral("Atenção")),
                             QString::fromUtf8(e.what()));
        Word_Search->setFocus();
        Word_Search->selectAll();
        return false;
    } catch (...) {
        restaurar();
        throw;
    }
    RecarregarGrade();
    return true;
}

void FormularioPesquisaFiltro::AbrirInstrucao(const QString &abertura, const QString &sql, const QString &fechamento,
                                              const QString &linhaOrdem)
{
    m_sqlChamador = sql;
    m_instrucao.Montar(abertura, sql, fechamento);
    if (!linhaOrdem.isEmpty())
        m_instrucao.AdicionarLinha(linhaOrdem);
    m_valorFiltro.reset();
    Reabrir();
    m_colunas = ColunasDaConsulta(Query, m_sqlChamador);
}

void FormularioPesquisaFiltro::PrepararPainel(QToolButton *botaoPesquisa, pgStyle Style, int DefaultField,
                                              int DefaultOperator)
{
    const bool comFiltro = Style == pgWordSearch;
    botaoPesquisa->setVisible(comFiltro);
    Panel1->setVisible(comFiltro);
    Localizar1->setEnabled(comFiltro);
    Tag = comFiltro ? 1 : 0;
    if (comFiltro) {
        PreencherColunas();
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }
}

void FormularioPesquisaFiltro::OrdenarPelaColuna(int posicao)
{
    const int coluna = m_dados.ColunaDaPosicao(posicao);
    if (coluna < 0 || coluna >= m_colunas.size())
        return;
    CursorOcupado cursor;
    m_instrucao.SubstituirOrdem(QStringLiteral("ORDER BY ") + IdentificadorColuna(m_colunas[coluna].nomeServidor));
    Reabrir();
}

void FormularioPesquisaFiltro::TitulosEmNegrito()
{
    QFont titulos = m_grade->horizontalHeader()->font();
    titulos.setBold(true);
    m_grade->horizontalHeader()->setFont(titulos);
}
