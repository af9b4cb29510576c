/*
 * Drives the search dialog TF_PesquisaGlobal5 through its widgets and checks which value Open
 * returns. An Operador built on the dialog holds the user's actions as a lambda, which plays while
 * Open is running, so it has to exist before that call. What the lambda sees on screen travels out
 * through locals captured by reference and is compared after Open returns. Field numbers passed to
 * Open count from 1. A search that leaves one row closes the dialog by itself, so the number of
 * rows a text matches decides whether the lambda can go on.
 */
#include "pesquisa_fixture.h"

#include "search/pesquisa_global5.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

using Pesquisa5 = PesquisaFixture;

// Plays one search as the user does, inside an Operador lambda. The text has to be set before the
// click: the button is disabled while the text is empty, and click() does nothing on a disabled
// button. When one row is found, the dialog is already closed when this returns.
void Buscar(TF_PesquisaGlobal5 &dialogo, const QString &coluna, const QString &operador, const QString &texto)
{
    dialogo.ComboBox1->setCurrentText(coluna);
    dialogo.ComboBox2->setCurrentText(operador);
    dialogo.Word_Search->setText(texto);
    dialogo.B_Localiza->click();
}

TEST_F(Pesquisa5, ASingleResultingRowIsChosenAtOnce)
{
    TF_PesquisaGlobal5 dialogo;
    // Starts true so that a lambda that never ran fails the check below.
    bool aindaAberto = true;
    Operador operador(dialogo, [&] {
        Buscar(dialogo, QStringLiteral("DESCRICAO"), QStringLiteral("Iniciado"), QStringLiteral("costela"));
        aindaAberto = dialogo.isVisible();
    });
    const QVariant codigo = dialogo.Open(Produtos, 1, 2, 1, pgWordSearch, QString());
    EXPECT_FALSE(aindaAberto);
    EXPECT_EQ(codigo.toInt(), 3);
}

TEST_F(Pesquisa5, TwoOrMoreRowsStayOnTheFirst)
{
    TF_PesquisaGlobal5 dialogo;
    QStringList encontrados;
    Operador operador(dialogo, [&] {
        // Matches rows 1 and 3, so the dialog has to stay open.
        Buscar(dialogo, QStringLiteral("DESCRICAO"), QStringLiteral("Contendo"), QStringLiteral("bovina"));
        ASSERT_TRUE(dialogo.isVisible());
        encontrados = ColunaDaGrade(*dialogo.DBGrid1, 1);
        EXPECT_EQ(dialogo.DBGrid1->currentIndex().row(), 0);
        dialogo.B_OK->click();
    });
    const QVariant codigo = dialogo.Open(Produtos, 1, 2, 1, pgWordSearch, QStringLiteral("codigo"));
    // Code order puts PICANHA (1) before COSTELA (3); an alphabetical list would be the other way
    // round.
    EXPECT_EQ(encontrados, (QStringList{QStringLiteral("PICANHA BOVINA"), QStringLiteral("COSTELA BOVINA")}));
    EXPECT_EQ(codigo.toInt(), 1);
}

// Every text and title of the first list shows whole, and the columns fill
// the grid's width.
TEST_F(Pesquisa5, ColumnsFitTheirContents)
{
    TF_PesquisaGlobal5 dialogo;
    Operador operador(dialogo, [&] {
        const QTableView &grade = *dialogo.DBGrid1;
        const QHeaderView &titulos = *grade.horizontalHeader();
        int largura = 0;
        for (int coluna = 0; coluna < grade.model()->columnCount(); ++coluna) {
            QFont fonteTitulo = titulos.font();
            const QString titulo = grade.model()->headerData(coluna, Qt::Horizontal).toString();
            // Titles are measured in the header's font and cells in the grid's, since the two may
            // differ in width.
            EXPECT_GE(titulos.sectionSize(coluna), QFontMetrics(fonteTitulo).horizontalAdvance(titulo)) << qPrintable(titulo);
            for (const QString &texto : ColunaDaGrade(grade, coluna))
                EXPECT_GE(titulos.sectionSize(coluna), grade.fontMetrics().horizontalAdvance(texto)) << qPrintable(texto);
            largura += titulos.sectionSize(coluna);
        }
        EXPECT_GE(largura, grade.viewport()->width() - 1);
    });
    dialogo.Open(Produtos, 1, 2, 1, pgWordSearch, QStringLiteral("codigo"));
}

TEST_F(Pesquisa5, TitleClicksAndSearchesRewriteOnlyTheirOwnSlot)
{
    TF_PesquisaGlobal5 dialogo;
    QStringList linhas;
    QStringList ordem;
    Operador operador(dialogo, [&] {
        // Two rows hold "picanha", so the dialog stays open for the steps that follow.
        Buscar(dialogo, QStringLiteral("DESCRICAO"), QStringLiteral("Contendo"), QStringLiteral("picanha"));
        dialogo.DBGrid1->horizontalHeader()->sectionClicked(1);
        // Were filters added up instead of replaced, this search would still show the two picanha
        // rows alone.
        Buscar(dialogo, QStringLiteral("DESCRICAO"), QStringLiteral("Contendo"), QStringLiteral("a"));
        dialogo.DBGrid1->horizontalHeader()->sectionClicked(2);
        dialogo.DBGrid1->horizontalHeader()->sectionClicked(1);
        linhas = dialogo.LinhasInstrucao();
        ordem = ColunaDaGrade(*dialogo.DBGrid1, 1);
    });
    EXPECT_FALSE(dialogo.Open(Produtos, 1, 2, 1, pgWordSearch, QStringLiteral("CODIGO")).isValid());
    // The caller's statement is wrapped as T, so filter and sort work on its result columns. Two
    // searches and three clicks leave one WHERE and one ORDER BY, each from the last action of its
    // kind. ESCAPE '' makes a typed backslash an ordinary character.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("SELECT * FROM ("), Produtos, QStringLiteral(") T"),
                                   QStringLiteral("/* Clausula WHERE */"),
                                   QStringLiteral("WHERE UPPER(\"descricao\"::text) LIKE UPPER(CAST(:VALOR_PESQUISA AS text)) ESCAPE ''"),
                                   QStringLiteral("/* Clausula ORDER BY */"),
                                   QStringLiteral("ORDER BY \"descricao\"")}));
    // The second search's rows (every description holding an A), sorted by
    // description in the cluster's byte order.
    QStringList esperado{QStringLiteral("ACEM 50%"),      QStringLiteral("COSTELA BOVINA"),
                         QStringLiteral("Fraldinha"),     QStringLiteral("nota %'; drop table t; --"),
                         QStringLiteral("PICANHA BOVINA"), QStringLiteral("picanha suina")};
    // QString compares by code unit, which for these ASCII texts is byte order: PICANHA BOVINA (P
    // is 80) moves ahead of nota (n is 110).
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(ordem, esperado);
}

TEST_F(Pesquisa5, RowIdentifiersAreHiddenAndDefaultFieldCountsThem)
{
    for (const QString &identificador : {QStringLiteral("ctid"), QStringLiteral("ctid as rowid")}) {
        TF_PesquisaGlobal5 dialogo;
        QStringList colunas;
        QString escolhida;
        bool oculta = false;
        Operador operador(dialogo, [&] {
            for (int i = 0; i < dialogo.ComboBox1->count(); ++i)
                colunas.append(dialogo.ComboBox1->itemText(i));
            escolhida = dialogo.ComboBox1->currentText();
            oculta = dialogo.DBGrid1->isColumnHidden(0);
            Buscar(dialogo, escolhida, QStringLiteral("Iniciado"), QStringLiteral("fral"));
        });
        // The hidden ctid is column 1 in the caller's count, so 2 returns codigo and 3 preselects
        // descricao, although the combo box lists just two names.
        const QVariant codigo = dialogo.Open(
            QStringLiteral("select %1, codigo, descricao from pesquisa.produto").arg(identificador), 2, 3, 1,
            pgWordSearch, QString());
        EXPECT_EQ(colunas, (QStringList{QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")})) << qPrintable(identificador);
        EXPECT_EQ(escolhida, QStringLiteral("DESCRICAO"));
        EXPECT_TRUE(oculta);
        EXPECT_EQ(codigo.toInt(), 4);
    }
}

TEST_F(Pesquisa5, SizeFocusAndKeys)
{
    TF_PesquisaGlobal5 dialogo;
    Operador operador(dialogo, [&] {
        EXPECT_EQ(dialogo.size(), QSize(540, 438));
        EXPECT_EQ(dialogo.focusWidget(), dialogo.Word_Search);
        EXPECT_FALSE(dialogo.B_Localiza->isEnabled());
        dialogo.Word_Search->setText(QStringLiteral("bovina"));
        EXPECT_TRUE(dialogo.B_Localiza->isEnabled());
        dialogo.ComboBox1->setCurrentText(QStringLiteral("DESCRICAO"));
        dialogo.ComboBox2->setCurrentText(QStringLiteral("Finalizado"));
        // Enter in the search text searches and hands the focus to the grid.
        QTest::keyClick(dialogo.Word_Search, Qt::Key_Return);
        EXPECT_EQ(dialogo.focusWidget(), dialogo.DBGrid1);
        EXPECT_EQ(dialogo.DBGrid1->model()->rowCount(), 2);
        // F3 on the grid searches again; Esc cancels.
        dialogo.Word_Search->setText(QStringLiteral("suina"));
        QTest::keyClick(dialogo.DBGrid1, Qt::Key_F3);
        // One suina row is left, so the search itself closes the dialog and Open returns code 2.
        EXPECT_FALSE(dialogo.isVisible());
    });
    EXPECT_EQ(dialogo.Open(Produtos, 1, 2, 1, pgWordSearch, QString()).toInt(), 2);

    // The same dialog is opened again: pgSingle has to hide the search panel and disable its
    // action, though the opening before used them.
    Operador cancela(dialogo, [&] {
        EXPECT_FALSE(dialogo.Panel1->isVisible());
        EXPECT_FALSE(dialogo.Localizar1->isEnabled());
        EXPECT_EQ(dialogo.focusWidget(), dialogo.DBGrid1);
        QTest::keyClick(dialogo.DBGrid1, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialogo.Open(Produtos, 1, 2, 1, pgSingle, QString()).isValid());

    Operador enter(dialogo, [&] {
        // Index 2 is the third row. The order by below makes that code 3, and result field 2
        // returns its description.
        dialogo.DBGrid1->setCurrentIndex(dialogo.DBGrid1->model()->index(2, 0));
        QTest::keyClick(dialogo.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(dialogo.Open(Produtos + QStringLiteral(" order by codigo"), 2, 1, 1, pgSingle, QString()).toString(),
              QStringLiteral("COSTELA BOVINA"));
}

TEST_F(Pesquisa5, DefaultOperatorOneIsIniciado)
{
    TF_PesquisaGlobal5 dialogo;
    QString operadorInicial;
    // Reads the operator before anything touches it; the fourth argument of Open, 1, selects
    // Iniciado.
    Operador operador(dialogo, [&] { operadorInicial = dialogo.ComboBox2->currentText(); });
    dialogo.Open(Produtos, 1, 1, 1, pgWordSearch, QString());
    EXPECT_EQ(operadorInicial, QStringLiteral("Iniciado"));
}

} // namespace
