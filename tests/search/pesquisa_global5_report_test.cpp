#include "pesquisa_fixture.h"

#include "search/pesquisa_global5_report.h"
#include "support/test_database.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

using PesquisaReport = PesquisaFixture;

const QString ComSel = QStringLiteral("select 0 sel, codigo, descricao from pesquisa.produto where codigo <= 5 order by codigo");

void ExpectReset(const TParametrosPesquisa &p)
{
    EXPECT_TRUE(p.Sql.isEmpty());
    EXPECT_EQ(p.ResultField.toInt(), 1);
    EXPECT_EQ(p.DefaultField.toInt(), 2);
    EXPECT_EQ(p.DefaultOperator.toInt(), 3);
    EXPECT_TRUE(p.nomeCampoAtivo.isEmpty());
    EXPECT_EQ(p.Style, pgWordSearch);
    EXPECT_FALSE(p.utilizaMultiplasSelecao);
}

QModelIndex Celula(TF_PesquisaGlobal5Report &dialogo, int linha, int posicao)
{
    return dialogo.cxGrid1->model()->index(linha, posicao);
}

TEST_F(PesquisaReport, TickingThreeOfFiveReturnsTheirValuesInRowOrder)
{
    TF_PesquisaGlobal5Report dialogo;
    Operador operador(dialogo, [&] {
        EXPECT_TRUE(dialogo.pnlMultiplasSelecao->isVisible());
        EXPECT_FALSE(dialogo.pnlAtivo->isVisible());
        EXPECT_FALSE(dialogo.cxGrid1->isColumnHidden(TF_PesquisaGlobal5Report::grdColunSelecionado));
        QAbstractItemModel *grade = dialogo.cxGrid1->model();
        ASSERT_EQ(grade->rowCount(), 5);
        for (int linha : {4, 0, 2})
            grade->setData(Celula(dialogo, linha, 0), Qt::Checked, Qt::CheckStateRole);
        dialogo.B_OK->click();
    });
    dialogo.parametrosPesquisa.Sql = ComSel;
    dialogo.parametrosPesquisa.ResultField = 2;
    dialogo.parametrosPesquisa.utilizaMultiplasSelecao = true;
    const auto resultado = dialogo.Open();
    ASSERT_TRUE(resultado);
    EXPECT_EQ(*resultado, (QStringList{QStringLiteral("PICANHA BOVINA"), QStringLiteral("COSTELA BOVINA"),
                                       QStringLiteral("ACEM 50%")}));
    ExpectReset(dialogo.parametrosPesquisa);
}

// The column list is as wide as its longest column name, the search text
// takes the rest of the row.
TEST_F(PesquisaReport, TheColumnListShowsItsLongestNameWhole)
{
    TF_PesquisaGlobal5Report dialogo;
    int largura = 0, necessaria = 0;
    Operador operador(dialogo, [&] {
        largura = dialogo.ComboBox1->width();
        necessaria = dialogo.ComboBox1->sizeHint().width();
        dialogo.B_Cancela->click();
    });
    dialogo.parametrosPesquisa.Sql =
        QStringLiteral("select 0 sel, codigo codigo_produto, descricao descricao_produto from pesquisa.produto");
    dialogo.parametrosPesquisa.utilizaMultiplasSelecao = true;
    dialogo.Open();
    EXPECT_GT(necessaria, 0);
    EXPECT_GE(largura, necessaria);
}

TEST_F(PesquisaReport, TickButtonsAndDoubleClick)
{
    TF_PesquisaGlobal5Report dialogo;
    QStringList depoisDeTodos, depoisDeInverter;
    Operador operador(dialogo, [&] {
        dialogo.cxGrid1->model()->setData(Celula(dialogo, 1, 0), Qt::Checked, Qt::CheckStateRole);
        dialogo.b_InverterSelecao->click();
        for (int linha = 0; linha < 5; ++linha)
            depoisDeInverter.append(Celula(dialogo, linha, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked
                                        ? QStringLiteral("1") : QStringLiteral("0"));
        dialogo.b_SelecionarTodos->click();
        for (int linha = 0; linha < 5; ++linha)
            depoisDeTodos.append(Celula(dialogo, linha, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked
                                     ? QStringLiteral("1") : QStringLiteral("0"));
        dialogo.b_DesmarcarTodos->click();
        // A double click ticks its row and presses OK.
        const QModelIndex terceira = Celula(dialogo, 3, 2);
        dialogo.cxGrid1->doubleClicked(terceira);
    });
    dialogo.parametrosPesquisa.Sql = ComSel;
    dialogo.parametrosPesquisa.utilizaMultiplasSelecao = true;
    const auto resultado = dialogo.Open();
    EXPECT_EQ(depoisDeInverter, (QStringList{"1", "0", "1", "1", "1"}));
    EXPECT_EQ(depoisDeTodos, (QStringList{"1", "1", "1", "1", "1"}));
    ASSERT_TRUE(resultado);
    EXPECT_EQ(*resultado, QStringList{QStringLiteral("4")});
    testsupport::Connection check;
    EXPECT_EQ(check.scalar(QStringLiteral("select count(*) from pesquisa.produto")), "8");
}

TEST_F(PesquisaReport, AOneRowResultReturnsEveryColumnSelFirst)
{
    TF_PesquisaGlobal5Report dialogo;
    Operador operador(dialogo, [&] {
        dialogo.ComboBox1->setCurrentText(QStringLiteral("DESCRICAO"));
        dialogo.Word_Search->setText(QStringLiteral("costela"));
        QTest::keyClick(dialogo.Word_Search, Qt::Key_Return);
    });
    dialogo.parametrosPesquisa.Sql = ComSel;
    dialogo.parametrosPesquisa.utilizaMultiplasSelecao = true;
    const auto resultado = dialogo.Open();
    ASSERT_TRUE(resultado);
    EXPECT_EQ(*resultado, (QStringList{QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("COSTELA BOVINA")}));
}

// A first list of one row is accepted without showing the dialog; the row
// comes back as it is, as when accepted after showing.
TEST_F(PesquisaReport, AOneRowFirstListIsReturnedWithItsOwnSel)
{
    TF_PesquisaGlobal5Report dialogo;
    bool mostrado = false;
    Operador operador(dialogo, [&] { mostrado = true; });
    dialogo.parametrosPesquisa.Sql =
        QStringLiteral("select 0 sel, codigo, descricao from pesquisa.produto where codigo = 4");
    dialogo.parametrosPesquisa.utilizaMultiplasSelecao = true;
    const auto resultado = dialogo.Open();
    ASSERT_TRUE(resultado);
    EXPECT_FALSE(mostrado);
    EXPECT_EQ(*resultado, (QStringList{QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("Fraldinha")}));
}

TEST_F(PesquisaReport, AtivoAnywhereTurnsTheActiveFilterOn)
{
    // The statement says ATIVO only inside another word; the column used is ATIVO.
    TF_PesquisaGlobal5Report dialogo;
    QStringList primeiraLista, depoisDeAmbos, colunas;
    QColor corInativo;
    QList<platform::OperatorDialog> mensagens;
    Operador operador(dialogo, [&] {
        EXPECT_TRUE(dialogo.pnlAtivo->isVisible());
        EXPECT_TRUE(dialogo.chkAtivos->isChecked());
        EXPECT_FALSE(dialogo.chkInativos->isChecked());
        EXPECT_EQ(dialogo.focusWidget(), dialogo.Word_Search);
        primeiraLista = ColunaDaGrade(*dialogo.cxGrid1, 1);
        for (int i = 0; i < dialogo.ComboBox1->count(); ++i)
            colunas.append(dialogo.ComboBox1->itemText(i));
        dialogo.chkInativos->click();
        corInativo = Celula(dialogo, 2, 1).data(Qt::ForegroundRole).value<QColor>();
        // Inactive only, then neither: the message, and the list stays.
        dialogo.chkAtivos->click();
        dialogo.chkInativos->click();
        depoisDeAmbos = ColunaDaGrade(*dialogo.cxGrid1, 1);
    });
    dialogo.parametrosPesquisa.Sql =
        QStringLiteral("select * from pesquisa.produto order by codigo /* inativos também */");
    EXPECT_FALSE(dialogo.Open());
    EXPECT_EQ(primeiraLista, (QStringList{"1", "2", "4", "5", "10", "11"}));
    EXPECT_EQ(colunas, (QStringList{"CODIGO", "DESCRICAO"}));
    EXPECT_EQ(corInativo, QColor(Qt::red));
    EXPECT_EQ(depoisDeAmbos, (QStringList{"3", "6"}));
    mensagens = operador.mensagens();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].kind, QStringLiteral("information"));
    EXPECT_EQ(mensagens[0].text, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
}

TEST_F(PesquisaReport, OnlyInactiveRows)
{
    TF_PesquisaGlobal5Report dialogo;
    QStringList inativos;
    QString linhaAtivo;
    Operador operador(dialogo, [&] {
        dialogo.chkAtivos->click();
        dialogo.chkInativos->click();
        inativos = ColunaDaGrade(*dialogo.cxGrid1, 1);
        linhaAtivo = dialogo.LinhasInstrucao().last();
    });
    dialogo.parametrosPesquisa.Sql = PesquisaFixture::Produtos + QStringLiteral(" order by codigo");
    dialogo.parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
    dialogo.Open();
    EXPECT_EQ(inativos, (QStringList{"3", "6"}));
    EXPECT_EQ(linhaAtivo, QStringLiteral("AND \"ativo\" = 0"));
}

TEST_F(PesquisaReport, TwelveColumnsShowNineInTheGridAndAllInTheList)
{
    TF_PesquisaGlobal5Report dialogo;
    QStringList titulos, colunas;
    Operador operador(dialogo, [&] {
        for (int posicao = 0; posicao <= TF_PesquisaGlobal5Report::grdAtivo; ++posicao) {
            if (!dialogo.cxGrid1->isColumnHidden(posicao))
                titulos.append(dialogo.cxGrid1->model()->headerData(posicao, Qt::Horizontal).toString());
        }
        for (int i = 0; i < dialogo.ComboBox1->count(); ++i)
            colunas.append(dialogo.ComboBox1->itemText(i));
    });
    QStringList selecao;
    for (int c = 1; c <= 12; ++c)
        selecao.append(QStringLiteral("%1 c%1").arg(c));
    dialogo.parametrosPesquisa.Sql =
        QStringLiteral("select ") + selecao.join(QStringLiteral(", ")) + QStringLiteral(" from generate_series(1, 2)");
    dialogo.Open();
    EXPECT_EQ(titulos, (QStringList{"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"}));
    EXPECT_EQ(colunas.size(), 12);
    EXPECT_EQ(dialogo.size(), QSize(526, 380));
}

TEST_F(PesquisaReport, FailureAndCancelReturnNothingAndReset)
{
    TF_PesquisaGlobal5Report dialogo;
    DialogRecorder recorder;
    dialogo.parametrosPesquisa.Sql = QStringLiteral("select nada from tabela_inexistente");
    dialogo.parametrosPesquisa.utilizaMultiplasSelecao = true;
    EXPECT_FALSE(dialogo.Open());
    EXPECT_TRUE(recorder.dialogs.isEmpty());
    ExpectReset(dialogo.parametrosPesquisa);

    Operador operador(dialogo, [&] { dialogo.B_Cancela->click(); });
    dialogo.parametrosPesquisa.Sql = ComSel;
    dialogo.parametrosPesquisa.ResultField = 2;
    EXPECT_FALSE(dialogo.Open());
    ExpectReset(dialogo.parametrosPesquisa);
}

} // namespace
