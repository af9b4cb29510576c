// Every match mode and case option against the products table: the filter
// line the dialog writes and the rows PostgreSQL finds with it. The variant
// dialog keeps its list open after a search, so each case reads the grid.
#include "pesquisa_fixture.h"

#include "search/filtro_pesquisa.h"
#include "search/pesquisa_global2.h"
#include "search/pesquisa_global5.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTableView>
#include <QToolButton>

namespace {

using FiltroPesquisa2 = PesquisaFixture;

struct Caso {
    const char *caixa;
    const char *coluna;
    const char *operador;
    const char *texto;
    const char *linha;
    QStringList codigos;
};

QRadioButton *Caixa(TF_PesquisaGlobal2 &dialogo, const QString &caixa)
{
    if (caixa == QStringLiteral("Minúsculas"))
        return dialogo.RadioMinuscula;
    if (caixa == QStringLiteral("Idêntico"))
        return dialogo.RadioIdentico;
    return dialogo.RadioMaiuscula;
}

TEST_F(FiltroPesquisa2, EachMatchModeAndCaseOption)
{
    const QString upper = QStringLiteral("WHERE UPPER(\"descricao\"::text) %1 UPPER(CAST(:VALOR_PESQUISA AS text))");
    const QString lower = QStringLiteral("WHERE LOWER(\"descricao\"::text) %1 LOWER(CAST(:VALOR_PESQUISA AS text))");
    const QString exato = QStringLiteral("WHERE \"descricao\"::text %1 :VALOR_PESQUISA");
    const Caso casos[] = {
        {"Maiúsculas", "DESCRICAO", "Iniciado", " pica ", "LIKE", {"1", "2"}},
        {"Maiúsculas", "DESCRICAO", "Finalizado", "bovina", "LIKE", {"1", "3"}},
        {"Maiúsculas", "DESCRICAO", "Contendo", "in", "LIKE", {"1", "2", "3", "4"}},
        {"Minúsculas", "DESCRICAO", "Contendo", "BOV", "LIKE", {"1", "3"}},
        {"Minúsculas", "DESCRICAO", "=", "FRALDINHA", "=", {"4"}},
        {"Idêntico", "DESCRICAO", "Iniciado", "pica", "LIKE", {"2"}},
        {"Idêntico", "DESCRICAO", "=", "Fraldinha", "=", {"4"}},
        {"Maiúsculas", "DESCRICAO", "<", "b", "<", {"5"}},
        {"Maiúsculas", "DESCRICAO", ">=", "PICANHA", ">=", {"1", "2", "10"}},
        {"Idêntico", "DESCRICAO", "<=", "COSTELA BOVINA", "<=", {"3", "5"}},
        {"Idêntico", "DESCRICAO", "<>", "Fraldinha", "<>", {"1", "2", "3", "5", "6", "10", "11"}},
        // Percent and underscore keep their pattern meaning.
        {"Maiúsculas", "DESCRICAO", "Iniciado", "p_c", "LIKE", {"1", "2"}},
        {"Maiúsculas", "DESCRICAO", "Contendo", "50%", "LIKE", {"5"}},
    };
    for (const Caso &caso : casos) {
        TF_PesquisaGlobal2 dialogo;
        QString linha;
        QStringList codigos;
        Operador operador(dialogo, [&] {
            Caixa(dialogo, QString::fromUtf8(caso.caixa))->setChecked(true);
            dialogo.ComboBox1->setCurrentText(QString::fromUtf8(caso.coluna));
            dialogo.ComboBox2->setCurrentText(QString::fromUtf8(caso.operador));
            dialogo.Word_Search->setText(QString::fromUtf8(caso.texto));
            dialogo.B_Pesquisa->click();
            linha = dialogo.LinhasInstrucao().value(4);
            codigos = ColunaDaGrade(*dialogo.DBGrid1, 0);
        });
        dialogo.Open(PesquisaFixture::Produtos + QStringLiteral(" order by codigo"), 1, 1, 1, pgWordSearch);
        const QString caixa = QString::fromUtf8(caso.caixa);
        const QString modelo = caixa == QStringLiteral("Maiúsculas") ? upper
                               : caixa == QStringLiteral("Minúsculas") ? lower
                                                                       : exato;
        const QString descricao = QStringLiteral("%1 %2 \"%3\"").arg(caso.caixa, caso.operador, caso.texto);
        const QString esperada = modelo.arg(QString::fromUtf8(caso.linha)) +
                                 (QString::fromUtf8(caso.linha) == QLatin1String("LIKE") ? QStringLiteral(" ESCAPE ''") : QString());
        EXPECT_EQ(linha, esperada) << qPrintable(descricao) << " / " << qPrintable(linha);
        EXPECT_EQ(codigos, caso.codigos) << qPrintable(descricao);
    }
}

TEST_F(FiltroPesquisa2, NumbersCompareAsNumbersOnlyWhenIdentical)
{
    // As text "10" sorts before "4"; as a number it does not.
    const struct {
        const char *caixa;
        const char *linha;
        QStringList codigos;
    } casos[] = {
        {"Idêntico", "WHERE \"codigo\" > CAST(:VALOR_PESQUISA AS numeric)", {"5", "6", "10", "11"}},
        {"Maiúsculas", "WHERE UPPER(CAST(CAST(\"codigo\" AS float8) AS text)) > UPPER(CAST(:VALOR_PESQUISA AS text))", {"5", "6"}},
    };
    for (const auto &caso : casos) {
        TF_PesquisaGlobal2 dialogo;
        QString linha;
        QStringList codigos;
        Operador operador(dialogo, [&] {
            Caixa(dialogo, QString::fromUtf8(caso.caixa))->setChecked(true);
            dialogo.ComboBox1->setCurrentText(QStringLiteral("CODIGO"));
            dialogo.ComboBox2->setCurrentText(QStringLiteral(">"));
            dialogo.Word_Search->setText(QStringLiteral("4"));
            dialogo.B_Pesquisa->click();
            linha = dialogo.LinhasInstrucao().value(4);
            codigos = ColunaDaGrade(*dialogo.DBGrid1, 0);
        });
        dialogo.Open(PesquisaFixture::Produtos + QStringLiteral(" order by codigo"), 1, 1, 1, pgWordSearch);
        EXPECT_EQ(linha, QString::fromUtf8(caso.linha));
        EXPECT_EQ(codigos, caso.codigos) << caso.caixa;
    }
}

// What the operator types as the grid shows it is found: accented letters
// folded by the server on both sides, a backslash as an ordinary character,
// dates and decimals in the grid's own text.
TEST_F(FiltroPesquisa2, TypedTextFindsWhatTheGridShows)
{
    const QString cortes = QStringLiteral(
        "select * from (values "
        "(1, 'COXÃO MOLE', 'C:\\TEMP', date '2026-12-15', 1.50::numeric, timestamp '2026-12-15 00:00:00'), "
        "(2, 'coxão duro', 'D:\\DADOS\\', date '2026-01-02', 10.25::numeric, timestamp '2026-12-15 10:30:00'), "
        "(3, 'PICANHA', 'x_y', date '2025-12-15', 100::numeric, timestamp '2025-01-01 08:00:00')"
        ") v(codigo, descricao, caminho, dia, preco, momento) order by codigo");
    const struct {
        const char *caixa;
        const char *coluna;
        const char *operador;
        const char *texto;
        QStringList codigos;
    } casos[] = {
        {"Maiúsculas", "DESCRICAO", "Contendo", "coxão", {"1", "2"}},
        {"Maiúsculas", "DESCRICAO", "Iniciado", "Coxão", {"1", "2"}},
        {"Minúsculas", "DESCRICAO", "Contendo", "COXÃO M", {"1"}},
        {"Maiúsculas", "CAMINHO", "Contendo", "c:\\temp", {"1"}},
        {"Idêntico", "CAMINHO", "=", "C:\\TEMP", {"1"}},
        {"Maiúsculas", "CAMINHO", "Finalizado", "\\", {"2"}},
        {"Idêntico", "DIA", "=", "15/12/2026", {"1"}},
        {"Maiúsculas", "DIA", "Contendo", "/12/", {"1", "3"}},
        {"Idêntico", "PRECO", "=", "1,5", {"1"}},
        {"Maiúsculas", "PRECO", "=", "1.5", {"1"}},
        {"Maiúsculas", "PRECO", "Iniciado", "10", {"2", "3"}},
        {"Idêntico", "MOMENTO", "=", "15/12/2026", {"1"}},
        {"Maiúsculas", "MOMENTO", "Contendo", "15/12/2026 10:30", {"2"}},
    };
    for (const auto &caso : casos) {
        TF_PesquisaGlobal2 dialogo;
        QStringList codigos;
        Operador operador(dialogo, [&] {
            Caixa(dialogo, QString::fromUtf8(caso.caixa))->setChecked(true);
            dialogo.ComboBox1->setCurrentText(QString::fromUtf8(caso.coluna));
            dialogo.ComboBox2->setCurrentText(QString::fromUtf8(caso.operador));
            dialogo.Word_Search->setText(QString::fromUtf8(caso.texto));
            dialogo.B_Pesquisa->click();
            codigos = ColunaDaGrade(*dialogo.DBGrid1, 0);
        });
        dialogo.Open(cortes, 1, 1, 1, pgWordSearch);
        EXPECT_TRUE(operador.mensagens().isEmpty()) << caso.coluna << " " << caso.texto;
        EXPECT_EQ(codigos, caso.codigos) << caso.caixa << " " << caso.coluna << " " << caso.operador << " " << caso.texto;
    }
}

// A value an exact comparison of a number cannot take is told in Portuguese;
// the rows stay, the search text keeps the focus and Enter searches again
// instead of closing the dialog.
TEST_F(FiltroPesquisa2, RefusedValueKeepsTheRowsAndTheDialog)
{
    TF_PesquisaGlobal5 dialogo;
    QStringList antes;
    QStringList depois;
    bool abertoAposEnter = false;
    bool focoNaPesquisa = false;
    Operador operador(dialogo, [&] {
        dialogo.RadioIdentico->setChecked(true);
        dialogo.ComboBox1->setCurrentText(QStringLiteral("CODIGO"));
        dialogo.ComboBox2->setCurrentText(QStringLiteral("="));
        antes = ColunaDaGrade(*dialogo.DBGrid1, 0);
        dialogo.Word_Search->setFocus();
        dialogo.Word_Search->setText(QStringLiteral("abc"));
        QTest::keyClick(dialogo.Word_Search, Qt::Key_Return);
        depois = ColunaDaGrade(*dialogo.DBGrid1, 0);
        focoNaPesquisa = dialogo.Word_Search->hasFocus();
        QTest::keyClick(dialogo.Word_Search, Qt::Key_Return);
        abertoAposEnter = dialogo.isVisible();
        // Corrected, the single match is chosen.
        dialogo.Word_Search->setText(QStringLiteral("4"));
        QTest::keyClick(dialogo.Word_Search, Qt::Key_Return);
    });
    const QVariant codigo = dialogo.Open(PesquisaFixture::Produtos + QStringLiteral(" order by codigo"), 1, 1, 1, pgWordSearch, QString());
    const auto mensagens = operador.mensagens();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(mensagens[0].text, QStringLiteral("O valor \"abc\" não é válido para a coluna CODIGO."));
    EXPECT_EQ(antes.size(), 8);
    EXPECT_EQ(depois, antes);
    EXPECT_TRUE(focoNaPesquisa);
    EXPECT_TRUE(abertoAposEnter);
    EXPECT_EQ(codigo.toInt(), 4);
}

TEST_F(FiltroPesquisa2, OperatorListStartsWithContendoAndSearchesKeepOneFilterLine)
{
    TF_PesquisaGlobal2 dialogo;
    QString operadorInicial;
    QStringList linhas;
    int linhasDaGrade = 0;
    Operador operador(dialogo, [&] {
        operadorInicial = dialogo.ComboBox2->currentText();
        dialogo.Word_Search->setText(QStringLiteral("costela"));
        dialogo.B_Pesquisa->click();
        dialogo.Word_Search->setText(QStringLiteral("picanha"));
        dialogo.B_Pesquisa->click();
        // No single-row acceptance here: one row and still open.
        dialogo.Word_Search->setText(QStringLiteral("fral"));
        dialogo.B_Pesquisa->click();
        linhasDaGrade = dialogo.DBGrid1->model()->rowCount();
        linhas = dialogo.LinhasInstrucao();
        EXPECT_TRUE(dialogo.isVisible());
        EXPECT_EQ(dialogo.size(), QSize(705, 440));
        dialogo.B_OK->click();
    });
    const QVariant codigo = dialogo.Open(PesquisaFixture::Produtos, 1, 2, 1, pgWordSearch);
    EXPECT_EQ(operadorInicial, QStringLiteral("Contendo"));
    EXPECT_EQ(linhasDaGrade, 1);
    EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(), [](const QString &l) { return l.startsWith(QStringLiteral("WHERE")); }), 1);
    EXPECT_EQ(linhas.size(), 6);
    EXPECT_EQ(codigo.toInt(), 4);
}

TEST(Predicado, RefusesAnOperatorOutsideTheLists)
{
    for (const QString &operador : {QStringLiteral("= 1 or 1 ="), QStringLiteral("LIKE"), QStringLiteral("")})
        EXPECT_ANY_THROW(Predicado(operador, QStringLiteral("x"))) << qPrintable(operador);
    EXPECT_EQ(Predicado(QStringLiteral("Contendo"), QStringLiteral(" a ")).valor, QStringLiteral("%a%"));
}

} // namespace
