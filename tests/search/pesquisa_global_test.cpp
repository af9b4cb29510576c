/*
 * Checks the search dialog TF_PesquisaGlobal and the function that rewrites a statement's sort.
 * The caller puts a statement into Query and sets ResultField and WordSearch before Open; with
 * WordSearch on, the dialog fills the statement's :WordSearch parameter from the typed text. A
 * title click replaces the sort inside the statement, so the tests compare its text as well as the
 * rows. The user's part runs in an Operador lambda, which has to be in place before Open.
 */
#include "pesquisa_fixture.h"

#include "search/ordenacao_grade.h"
#include "search/pesquisa_global.h"

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace {

using PesquisaAntiga = PesquisaFixture;

// Clears the old lines first, as addLine appends. ResultField counts from 1, so 2 returns the
// statement's second column.
void Preparar(TF_PesquisaGlobal &dialogo, const QString &sql, bool wordSearch)
{
    dialogo.Query.clearSql();
    dialogo.Query.addLine(sql);
    dialogo.ResultField = 2;
    dialogo.WordSearch = wordSearch;
}

// The column is upper-cased but the parameter is not, so "pic" finds rows only if the dialog binds
// it in upper case. LIKE also drops rows with a null description.
const QString PorDescricao = QStringLiteral(
    "select codigo, descricao from pesquisa.produto where upper(descricao) like :WordSearch order by codigo");

TEST_F(PesquisaAntiga, SearchModesFillTheParameter)
{
    // The blanks around " bovina " must not reach the pattern: PICANHA BOVINA ends without one.
    // "INA" ends the descriptions of rows 1, 2 and 3, while Fraldinha does not contain it.
    const struct {
        // A pointer to member, because each case builds its own dialog and the button to press
        // does not exist yet here.
        QRadioButton *TF_PesquisaGlobal::*modo;
        const char *texto;
        QStringList codigos;
    } casos[] = {
        {&TF_PesquisaGlobal::RadioButton1, " bovina ", {"1", "3"}},
        {&TF_PesquisaGlobal::RadioButton2, "pic", {"1", "2"}},
        {&TF_PesquisaGlobal::RadioButton3, "INA", {"1", "2", "3"}},
    };
    for (const auto &caso : casos) {
        TF_PesquisaGlobal dialogo;
        QStringList primeiraLista, codigos;
        Operador operador(dialogo, [&] {
            EXPECT_TRUE(dialogo.Panel1->isVisible());
            EXPECT_TRUE(dialogo.Localizar1->isEnabled());
            primeiraLista = ColunaDaGrade(*dialogo.DBGrid1, 0);
            (dialogo.*caso.modo)->setChecked(true);
            dialogo.Word_Search->setText(QString::fromUtf8(caso.texto));
            dialogo.B_Pesquisa->click();
            codigos = ColunaDaGrade(*dialogo.DBGrid1, 0);
        });
        Preparar(dialogo, PorDescricao, true);
        dialogo.Open();
        // The first list: every row whose description is not null.
        EXPECT_EQ(primeiraLista.size(), 8);
        EXPECT_EQ(codigos, caso.codigos) << caso.texto;
    }
}

TEST_F(PesquisaAntiga, GetResultsKeepsTheLastRowChosenWithOK)
{
    TF_PesquisaGlobal dialogo;
    Operador escolhe(dialogo, [&] {
        dialogo.DBGrid1->setCurrentIndex(dialogo.DBGrid1->model()->index(3, 0));
        dialogo.B_OK->click();
    });
    Preparar(dialogo, PorDescricao, false);
    // With WordSearch off the caller binds the parameter; "%" lists the rows that have a
    // description.
    dialogo.Query.paramByName(QStringLiteral("WordSearch")).setAsString(QStringLiteral("%"));
    EXPECT_EQ(dialogo.Open().toString(), QStringLiteral("Fraldinha"));
    EXPECT_FALSE(dialogo.Panel1->isVisible());

    Operador cancela(dialogo, [&] { dialogo.B_Cancela->click(); });
    EXPECT_FALSE(dialogo.Open().isValid());
    // The cancelled opening returned nothing, yet the values of row 4 remain readable, and they do
    // not depend on Query being open.
    EXPECT_EQ(dialogo.GetResults(1).toInt(), 4);
    EXPECT_EQ(dialogo.GetResults(2).toString(), QStringLiteral("Fraldinha"));
    EXPECT_FALSE(dialogo.Query.isActive());
}

TEST_F(PesquisaAntiga, TitleClicksToggleTheDirectionAndKeepTheFilter)
{
    TF_PesquisaGlobal dialogo;
    QStringList primeira, segunda;
    QString instrucao;
    Operador operador(dialogo, [&] {
        dialogo.Word_Search->setText(QStringLiteral("bovina"));
        dialogo.B_Pesquisa->click();
        dialogo.DBGrid1->horizontalHeader()->sectionClicked(1);
        primeira = ColunaDaGrade(*dialogo.DBGrid1, 1);
        dialogo.DBGrid1->horizontalHeader()->sectionClicked(1);
        segunda = ColunaDaGrade(*dialogo.DBGrid1, 1);
        instrucao = dialogo.Query.sqlText();
    });
    Preparar(dialogo, PorDescricao, true);
    dialogo.Open();
    EXPECT_EQ(primeira, (QStringList{QStringLiteral("COSTELA BOVINA"), QStringLiteral("PICANHA BOVINA")}));
    EXPECT_EQ(segunda, (QStringList{QStringLiteral("PICANHA BOVINA"), QStringLiteral("COSTELA BOVINA")}));
    // The caller's order by codigo is gone, the :WordSearch filter stays, and the trailing comment
    // records the direction. Blanks count in this comparison, the three before where included.
    EXPECT_EQ(instrucao, QStringLiteral("select codigo, descricao from pesquisa.produto   where upper(descricao) like "
                                        ":WordSearch order by \"descricao\" DESC /* ORDER DESC */"));
}

TEST_F(PesquisaAntiga, AFailingSortShowsTheErrorAndKeepsTheOldStatement)
{
    // The split looks for the first "where", here inside a literal.
    TF_PesquisaGlobal dialogo;
    QStringList depois;
    QString instrucao;
    Operador operador(dialogo, [&] {
        dialogo.DBGrid1->horizontalHeader()->sectionClicked(1);
        depois = ColunaDaGrade(*dialogo.DBGrid1, 0);
        instrucao = dialogo.Query.sqlText();
    });
    // In :WordSearch::numeric the first colon starts the parameter and the double one is
    // PostgreSQL's cast; the text "3" becomes a number, leaving codes 1 and 2.
    const QString sql = QStringLiteral("select codigo, 'where' lugar from pesquisa.produto where codigo < :WordSearch::numeric order by codigo");
    Preparar(dialogo, sql, false);
    dialogo.Query.paramByName(QStringLiteral("WordSearch")).setAsString(QStringLiteral("3"));
    dialogo.Open();
    EXPECT_EQ(instrucao, sql);
    EXPECT_EQ(depois, (QStringList{"1", "2"}));
    ASSERT_EQ(operador.mensagens().size(), 1);
    EXPECT_EQ(operador.mensagens()[0].kind, QStringLiteral("error"));
    EXPECT_EQ(operador.mensagens()[0].text, QStringLiteral("Erro no filtro!"));
}

TEST(OrdenacaoGrade, ASortByExactlyTheFieldLosesItsSort)
{
    // The trailing line break is ignored when the sort is compared, and cutting the sort leaves
    // the blank before it.
    EXPECT_EQ(InstrucaoOrdenada(QStringLiteral("select a from t order by \"A\"\n"), QStringLiteral("\"A\"")),
              QStringLiteral("select a from t "));
    EXPECT_EQ(InstrucaoOrdenada(QStringLiteral("select a from t"), QStringLiteral("\"A\"")),
              QStringLiteral("select a from t order by \"A\" ASC /* ORDER ASC */"));
}

} // namespace
