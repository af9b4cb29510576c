#include "search/formulario_pesquisa.h"

#include "db/database_error.h"
#include "platform/exception_guard.h"
#include "platform/control_text.h"
#include "platform/operator_dialogs.h"
#include "search/filtro_pesquisa.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

FormularioPesquisa::FormularioPesquisa(const QString &itemPesquisa, QWidget *parent) : QDialog(parent)
{
    // The caption keeps its trailing blank, which the translation file cannot hold.
    Traduzivel(QStringLiteral("Pesquisa"), [this](const QString &texto) { setWindowTitle(texto + QLatin1Char(' ')); });
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setMovable(false);
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; }"));
    m_layout->addWidget(ToolBar1);
    B_OK = AdicionarBotao(QStringLiteral("&OK"), QString());
    B_Cancela = AdicionarBotao(QStringLiteral("&Cancela"), QString());
    connect(B_OK, &QToolButton::clicked, this, &FormularioPesquisa::B_OKClick);
    connect(B_Cancela, &QToolButton::clicked, this, &FormularioPesquisa::B_CancelaClick);

    m_grade = new QTableView(this);
    m_grade->setModel(&m_dados);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->verticalHeader()->hide();
    m_grade->horizontalHeader()->setSectionsClickable(true);
    m_grade->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    Localizar1 = PopupMenu1->addAction(QString());
    Localizar1->setShortcut(QKeySequence(Qt::Key_F3));
    OK1 = PopupMenu1->addAction(QString());
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addAction(QString());
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    // The menu's keys work while the grid has the focus, as the menu belongs to it.
    Traduzivel(itemPesquisa, [this](const QString &texto) { Localizar1->setText(texto); });
    Traduzivel(QStringLiteral("OK"), [this](const QString &texto) { OK1->setText(texto); });
    Traduzivel(QStringLiteral("Cancela"), [this](const QString &texto) { Cancela1->setText(texto); });
    for (QAction *action : {Localizar1, OK1, Cancela1}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        m_grade->addAction(action);
    }
    connect(Localizar1, &QAction::triggered, this, [this] { platform::guarded([this] { Pesquisar(); }); });
    connect(OK1, &QAction::triggered, this, &FormularioPesquisa::B_OKClick);
    connect(Cancela1, &QAction::triggered, this, &FormularioPesquisa::B_CancelaClick);
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int posicao) { platform::guarded([this, posicao] { TituloClicado(posicao); }); });
    connect(m_grade, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { platform::guarded([this, index] { DuploClique(index.row()); }); });
    connect(m_grade, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(m_grade->viewport()->mapToGlobal(pos)); });
}

QToolButton *FormularioPesquisa::AdicionarBotao(const QString &texto, const QString &dica)
{
    auto *botao = new QToolButton(ToolBar1);
    Traduzivel(texto, [botao](const QString &traduzido) { botao->setText(traduzido); });
    if (!dica.isEmpty())
        Traduzivel(dica, [botao](const QString &traduzido) { botao->setToolTip(traduzido); });
    botao->setMinimumSize(70, 26);
    botao->setFixedHeight(26);
    ToolBar1->addWidget(botao);
    return botao;
}

void FormularioPesquisa::Traduzivel(const QString &portugues, std::function<void(const QString &)> aplicar)
{
    aplicar(platform::controlText(portugues));
    m_traduziveis.append({portugues, std::move(aplicar)});
}

void FormularioPesquisa::TraduzirTextos()
{
    for (const TextoTraduzivel &texto : m_traduziveis)
        texto.aplicar(platform::controlText(texto.portugues));
}

void FormularioPesquisa::AjustarColunas()
{
    QHeaderView *titulos = m_grade->horizontalHeader();
    titulos->setSectionResizeMode(QHeaderView::Interactive);
    titulos->setStretchLastSection(true);
    m_grade->resizeColumnsToContents();
    // A long text keeps the other columns in view.
    const int limite = qMax(120, width() * 2 / 3);
    for (int coluna = 0; coluna < titulos->count(); ++coluna)
        titulos->resizeSection(coluna, qMin(titulos->sectionSize(coluna), limite));
}

void FormularioPesquisa::B_OKClick()
{
    accept();
}

void FormularioPesquisa::DuploClique(int)
{
    B_OKClick();
}

void FormularioPesquisa::B_CancelaClick()
{
    reject();
}

int FormularioPesquisa::LinhaAtual() const
{
    const int linha = m_grade->currentIndex().row();
    return linha >= 0 && linha < m_dados.Linhas() ? linha : (m_dados.Linhas() > 0 ? 0 : -1);
}

void FormularioPesquisa::RecarregarGrade()
{
    QStringList nomes;
    if (Query.isActive()) {
        for (const ColunaPesquisa &coluna : ColunasDaConsulta(Query, m_sqlChamador))
            nomes.append(coluna.nome);
    }
    m_dados.Carregar(Query, nomes);
    if (m_dados.Linhas() > 0)
        m_grade->setCurrentIndex(m_dados.index(0, 0));
    GradeRecarregada();
}

QVariant FormularioPesquisa::ValorAtual(int coluna) const
{
    const int linha = LinhaAtual();
    if (linha < 0)
        return QVariant();
    if (coluna < 0 || coluna >= m_dados.Colunas())
        throw db::DatabaseError(QStringLiteral("Campo %1 fora do intervalo.").arg(coluna + 1));
    return m_dados.Valor(linha, coluna);
}

void FormularioPesquisa::Centralizar()
{
    if (const QScreen *tela = screen())
        move(tela->availableGeometry().center() - rect().center());
}

bool FormularioPesquisa::Exibir(const QString &descricao)
{
    TraduzirTextos();
    const int resposta = platform::execDialog(
        *this, {QStringLiteral("search"), windowTitle(), descricao, QMessageBox::Ok | QMessageBox::Cancel,
                QMessageBox::Ok});
    return resposta == QDialog::Accepted || resposta == QMessageBox::Ok;
}
