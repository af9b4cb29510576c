// Typed text is only ever bound: hostile values find the rows that literally
// hold them, under every case option, and change nothing in the database.
#include "pesquisa_fixture.h"

#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"
#include "support/test_database.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace {

using SegurancaPesquisa = PesquisaFixture;

// Each value runs under three case options, twelve searches in total. Row 10 holds the first text
// and row 11 the second. Had the typed quote ended the literal, the added or condition would match
// the whole table and no single row would be chosen.
TEST_F(SegurancaPesquisa, HostileValuesFindWhatTheyLiterallySay)
{
    const struct {
        const char *texto;
        const char *operador;
        int codigo;
    } valores[] = {
        {"x' or '1'='1", "Contendo", 10},
        {"x' or '1'='1", "=", 10},
        {"%'; drop table t; --", "Contendo", 11},
        {"%'; drop table t; --", "Finalizado", 11},
    };
    for (const auto &valor : valores) {
        for (const char *caixa : {"Maiúsculas", "Minúsculas", "Idêntico"}) {
            TF_PesquisaGlobal5 dialogo;
            QList<QRadioButton *> opcoes{dialogo.RadioMaiuscula, dialogo.RadioMinuscula, dialogo.RadioIdentico};
            Operador operador(dialogo, [&] {
                for (QRadioButton *opcao : opcoes) {
                    // The caption carries an & that marks its shortcut key, as in "&Maiúsculas",
                    // so it is removed before comparing.
                    if (opcao->text().remove(QLatin1Char('&')) == QString::fromUtf8(caixa))
                        opcao->setChecked(true);
                }
                dialogo.ComboBox1->setCurrentText(QStringLiteral("DESCRICAO"));
                dialogo.ComboBox2->setCurrentText(QString::fromUtf8(valor.operador));
                dialogo.Word_Search->setText(QString::fromUtf8(valor.texto));
                dialogo.B_Localiza->click();
            });
            // One row found: it is chosen at once.
            const QVariant codigo = dialogo.Open(Produtos, 1, 2, 1, pgWordSearch, QString());
            EXPECT_EQ(codigo.toInt(), valor.codigo) << valor.texto << " / " << caixa;
        }
    }
    // Asks the database directly: the typed text names a table t, so pesquisa.t must still answer
    // with its one row, and produto with its eight.
    testsupport::Connection check;
    EXPECT_EQ(check.scalar(QStringLiteral("select count(*) from pesquisa.t")), "1");
    EXPECT_EQ(check.scalar(QStringLiteral("select count(*) from pesquisa.produto")), "8");
}

// The alias is nome "da" peça, written in SQL with its inner quotes doubled. The combo box shows
// it in upper case, but the filter has to quote the server's spelling, since a quoted name is
// case-sensitive in PostgreSQL.
TEST_F(SegurancaPesquisa, AQuoteInAColumnNameIsDoubled)
{
    TF_PesquisaGlobal5 dialogo;
    QStringList linhas;
    Operador operador(dialogo, [&] {
        // Unquoted-looking names are reported in upper case; the server keeps its own.
        dialogo.ComboBox1->setCurrentText(QStringLiteral("NOME \"DA\" PEÇA"));
        dialogo.ComboBox2->setCurrentText(QStringLiteral("Iniciado"));
        dialogo.Word_Search->setText(QStringLiteral("o'b"));
        dialogo.B_Localiza->click();
        // Read after the search has chosen row 6, so the statement must outlive the choice.
        linhas = dialogo.LinhasInstrucao();
    });
    // Default column 1 is codigo, so the lambda has to pick the other column itself.
    const QVariant codigo = dialogo.Open(
        QStringLiteral("select codigo, descricao as \"nome \"\"da\"\" peça\" from pesquisa.produto"), 1, 1, 1,
        pgWordSearch, QString());
    EXPECT_EQ(codigo.toInt(), 6);
    EXPECT_TRUE(linhas.contains(QStringLiteral("WHERE UPPER(\"nome \"\"da\"\" peça\"::text) LIKE UPPER(CAST(:VALOR_PESQUISA AS text)) ESCAPE ''")))
        << qPrintable(linhas.join(QLatin1Char('\n')));
}

TEST_F(SegurancaPesquisa, AHostileValueInTheReportSearchStaysBound)
{
    TF_PesquisaGlobal5Report dialogo;
    Operador operador(dialogo, [&] {
        dialogo.ComboBox1->setCurrentText(QStringLiteral("DESCRICAO"));
        dialogo.Word_Search->setText(QStringLiteral("%'; drop table t; --"));
        dialogo.B_Localiza->click();
    });
    // This dialog takes its statement from parametrosPesquisa, which has to be filled before Open.
    dialogo.parametrosPesquisa.Sql = Produtos;
    const auto resultado = dialogo.Open();
    // An empty result ends the test here, before it is read. value(0) counts from zero and gives
    // codigo as text.
    ASSERT_TRUE(resultado);
    EXPECT_EQ(resultado->value(0), QStringLiteral("11"));
    testsupport::Connection check;
    EXPECT_EQ(check.scalar(QStringLiteral("select count(*) from pesquisa.t")), "1");
}

} // namespace
