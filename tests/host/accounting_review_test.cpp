#include "db/database_error.h"
#include "db/query.h"
#include "host/erro.h"
#include "host/processar_contabilizacao_inconsistencia.h"
#include "forms/report/report_output.h"
#include "support/bound_data_module.h"
#include "support/dialog_recorder.h"
#include "support/pdf_text.h"
#include "support/test_database.h"

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Runs a statement on "Data_Base", the session the error dialog uses.
void onDataBase(const QString &sql)
{
    db::Query query;
    query.addLine(sql);
    query.execSql();
}

void stageInconsistency(const QString &chave, const QString &descricao)
{
    onDataBase(QStringLiteral("select pkg_inconsistencia_contabil.registra(31, timestamp '2024-03-05 00:00:00', '%1', "
                              "'NF', 'DOC-%1', '%2')")
                   .arg(chave, descricao));
}

TF_ProcessarContabilizacaoInconsistencia *openReview()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *review = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(widget))
            return review;
    return nullptr;
}

class AccountingReview : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::withoutPrintServer(); }

    void SetUp() override
    {
        // Statement-level triggers log each accounting statement, even those
        // that touch no row.
        fixture.exec(QStringLiteral(
            "create table if not exists public.ctb_log (n serial, operacao text);"
            "truncate public.ctb_log;"
            "create or replace function public.ctb_log_statement() returns trigger language plpgsql as $$"
            " begin insert into public.ctb_log (operacao) values (tg_op || ' ' || tg_table_name); return null; end $$;"
            "create or replace trigger ctb_log_publicada after insert or delete"
            " on talvo_fis.inconsistencia_contabilizacao for each statement execute function public.ctb_log_statement();"
            "create or replace trigger ctb_log_pendente after delete"
            " on talvo_fis.inconsistencia_contabil_pendente for each statement execute function public.ctb_log_statement();"
            "insert into talvo_fis.empresa (codigo_empresa, razao_social) values (31, 'Frigorífico Contábil') "
            " on conflict do nothing"));
        onDataBase(QStringLiteral("select pkg_talvo.set_empresa(31)"));
    }

    // The tables are shared by the binary's other tests.
    void TearDown() override
    {
        fixture.exec(QStringLiteral("delete from talvo_fis.inconsistencia_contabilizacao;"
                                    "delete from talvo_fis.inconsistencia_contabil_pendente"));
    }

    QStringList accountingStatements()
    {
        return fixture.scalar(QStringLiteral("select string_agg(operacao, ',' order by n) from public.ctb_log"))
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

    QString storedCount()
    {
        return fixture.scalar(QStringLiteral("select count(*) from talvo_fis.inconsistencia_contabilizacao"));
    }

    BoundDataModule dataModule;
    testsupport::Connection fixture;
    TF_Erro erro;
};

const QStringList bothBlocks = {
    QStringLiteral("INSERT inconsistencia_contabilizacao"),  // grava_inconsistencia publishes
    QStringLiteral("DELETE inconsistencia_contabil_pendente"),
    QStringLiteral("DELETE inconsistencia_contabil_pendente"),  // zera_inconsistencia
    QStringLiteral("DELETE inconsistencia_contabilizacao"),
};

TEST_F(AccountingReview, EmptyListRunsBothBlocksAndShowsNothing)
{
    DialogRecorder recorder;
    erro.Translate(nullptr, db::DatabaseError(QStringLiteral("ERRO: CTB_ONLINE: lançamento recusado")));
    EXPECT_TRUE(recorder.dialogs.isEmpty());
    EXPECT_EQ(accountingStatements(), bothBlocks);
}

TEST_F(AccountingReview, LowerCaseMarkerIsAnOrdinaryError)
{
    DialogRecorder recorder;
    erro.Translate(nullptr, db::DatabaseError(QStringLiteral("falha ctb_online")));
    ASSERT_EQ(recorder.dialogs.size(), 1);
    EXPECT_EQ(recorder.dialogs[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(accountingStatements().isEmpty());
}

TEST_F(AccountingReview, StoredInconsistenciesOpenTheScreenThenAreCleared)
{
    stageInconsistency(QStringLiteral("CH-2"), QStringLiteral("Conta contábil inexistente"));
    stageInconsistency(QStringLiteral("CH-1"), QString(300, QLatin1Char('x')));
    QStringList shownRows;
    DialogRecorder recorder([&](const platform::OperatorDialog &) {
        TF_ProcessarContabilizacaoInconsistencia *review = openReview();
        EXPECT_NE(review, nullptr);
        if (review) {
            const QAbstractItemModel *model = review->cxGrid1->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < model->columnCount(); ++column)
                    cells.append(model->index(row, column).data().toString());
                shownRows.append(cells.join(QLatin1Char('|')));
            }
        }
        return int(QDialog::Accepted);
    });
    erro.Translate(nullptr, db::DatabaseError(QStringLiteral("CTB_ONLINE")));

    ASSERT_EQ(recorder.dialogs.size(), 1);
    EXPECT_EQ(recorder.dialogs[0].caption, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(shownRows.size(), 2);
    EXPECT_TRUE(shownRows.contains(QStringLiteral("31|05/03/2024|CH-2|NF|DOC-CH-2|Conta contábil inexistente")));
    EXPECT_TRUE(shownRows.contains(QStringLiteral("31|05/03/2024|CH-1|NF|DOC-CH-1|") + QString(250, QLatin1Char('x'))));
    EXPECT_EQ(storedCount(), "0");
    EXPECT_EQ(accountingStatements(), bothBlocks);
    EXPECT_EQ(openReview(), nullptr);
}

TEST_F(AccountingReview, CleanUpRunsWhenShowingFails)
{
    stageInconsistency(QStringLiteral("CH-1"), QStringLiteral("Histórico inválido"));
    DialogRecorder recorder([](const platform::OperatorDialog &) -> int {
        throw std::runtime_error("a tela não pôde ser mostrada");
    });
    EXPECT_THROW(erro.Translate(nullptr, db::DatabaseError(QStringLiteral("CTB_ONLINE"))), std::runtime_error);
    EXPECT_EQ(storedCount(), "0");
    EXPECT_EQ(accountingStatements(), bothBlocks);
}

TEST_F(AccountingReview, ScreenLayoutAndPeriod)
{
    TF_ProcessarContabilizacaoInconsistencia review;
    EXPECT_EQ(review.windowTitle(), QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(review.size(), QSize(885, 560));
    EXPECT_EQ(review.B_Imprime->text(), QStringLiteral("&Imprime"));
    EXPECT_EQ(review.B_Imprime->toolTip(), QStringLiteral("Imprimir o relatório"));
    QStringList titles;
    for (int column = 0; column < review.cxGrid1->model()->columnCount(); ++column)
        titles.append(review.cxGrid1->model()->headerData(column, Qt::Horizontal).toString());
    EXPECT_EQ(titles, QStringList({"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));

    const QString today = fixture.scalar(QStringLiteral("select to_char(sysdate(), 'DD/MM/YYYY')"));
    EXPECT_EQ(review.sPeriodoContabil, today + QStringLiteral(" a ") + today);
    EXPECT_EQ(review.sEmpresaContabil, QStringLiteral("FRIGORÍFICO CONTÁBIL"));
}

TEST_F(AccountingReview, ReportCarriesTitleCompanyPeriodAndRows)
{
    stageInconsistency(QStringLiteral("CH-9"),
                       QStringLiteral("Lançamento sem contrapartida na conta de estoque de produtos acabados, "
                                      "centro de custo da desossa não informado no documento de origem"));
    onDataBase(QStringLiteral("select pkg_inconsistencia_contabil.grava_inconsistencia()"));

    const struct {
        int empresa;
        const char *nome;
    } cases[] = {{31, "FRIGORÍFICO CONTÁBIL"}, {0, "<Todas>"}};
    QTemporaryDir folder;
    for (const auto &c : cases) {
        onDataBase(QStringLiteral("select pkg_talvo.set_empresa(%1)").arg(c.empresa));
        TF_ProcessarContabilizacaoInconsistencia review;
        review.AbrirInconsistencias();
        const QString file = folder.filePath(QStringLiteral("inconsistencias_%1.pdf").arg(c.empresa));
        ASSERT_TRUE(report::writePdf(review.Relatorio(), file));
        testsupport::pdfFirstPageToPng(file);
        const QString text = testsupport::pdfText(file).simplified();
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains(QStringLiteral("Relação Inconsistências Contabilização")));
        EXPECT_TRUE(text.contains(QStringLiteral("Empresa: ") + QString::fromUtf8(c.nome)));
        EXPECT_TRUE(text.contains(QStringLiteral("Período: ") + review.sPeriodoContabil));
        for (const char *word : {"CH-9", "DOC-CH-9", "05/03/2024", "contrapartida", "origem", "Pag.: 1",
                                 "Talvo - Sistemas Corporativos - RB", "Emissão:"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
    }
}

TEST_F(AccountingReview, PrintWithoutPrinterTellsTheOperator)
{
    TF_ProcessarContabilizacaoInconsistencia review;
    review.AbrirInconsistencias();
    DialogRecorder recorder;
    review.B_Imprime->click();
    ASSERT_EQ(recorder.dialogs.size(), 1);
    EXPECT_EQ(recorder.dialogs[0].kind, QStringLiteral("warning"));
    EXPECT_TRUE(recorder.dialogs[0].text.contains(QStringLiteral("Relação Inconsistências Contabilização")));
}

} // namespace
