#include "db/database_error.h"
#include "db/query.h"
#include "host/erro.h"
#include "support/bound_data_module.h"
#include "support/dialog_recorder.h"
#include "support/test_database.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ErrorDialog : public ::testing::Test {
protected:
    BoundDataModule dataModule;
    testsupport::Connection fixture;
    TF_Erro dialog;
};

TEST_F(ErrorDialog, ShowsTheDatabaseTranslationAndKeepsTheRawText)
{
    DialogRecorder recorder;
    const QString raw = QStringLiteral("duplicate key value violates unique constraint \"pk_lote\"");
    dialog.Translate(nullptr, db::DatabaseError(raw));
    ASSERT_EQ(recorder.dialogs.size(), 1);
    EXPECT_EQ(recorder.dialogs[0].kind, QStringLiteral("error"));
    EXPECT_EQ(recorder.dialogs[0].text, QStringLiteral("Registro já cadastrado (pk_lote). Por favor verifique."));
    EXPECT_EQ(dialog.Memo1->toPlainText(), recorder.dialogs[0].text);
    EXPECT_EQ(dialog.sMensagemTecnica, raw);
}

TEST_F(ErrorDialog, TechnicalTextOfADatabaseErrorKeepsWhatTheServerAdded)
{
    DialogRecorder recorder;
    fixture.exec(QStringLiteral("create table public.caixa_dialogo (numero int primary key); insert into public.caixa_dialogo values (3)"));
    db::Query insert;
    insert.addLine(QStringLiteral("insert into public.caixa_dialogo values (3)"));
    try {
        insert.execSql();
        ADD_FAILURE() << "the insert must fail";
    } catch (const db::DatabaseError &e) {
        dialog.Translate(nullptr, e);
    }
    fixture.exec(QStringLiteral("drop table public.caixa_dialogo"));
    ASSERT_EQ(recorder.dialogs.size(), 1);
    EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("Registro já cadastrado (caixa_dialogo_pkey). Por favor verifique."));
    const QString tecnica = QStringLiteral("duplicate key value violates unique constraint \"caixa_dialogo_pkey\"\n"
                                           "DETAIL: Key (numero)=(3) already exists.");
    EXPECT_EQ(dialog.sMensagemTecnica, tecnica);
    dialog.Copiarinformaestcnicas1Click();
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(
        QStringLiteral("****** Mensagem Técnica ******\r\n") + QString(tecnica).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) +
        QStringLiteral("\r\n")))
        << qPrintable(QApplication::clipboard()->text());
}

TEST_F(ErrorDialog, CopiesShownAndTechnicalMessage)
{
    DialogRecorder recorder;
    dialog.Translate(nullptr, std::runtime_error("Linha 1\nLinha 2"));
    dialog.Copiarinformaestcnicas1Click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("****** Mensagem Exibida ******\r\nLinha 1\r\n\r\n****** Mensagem Técnica ******\r\n"
                             "Linha 1\r\nLinha 2\r\n"));
}

TEST_F(ErrorDialog, AccountingMarkerRunsBothBlocksAndShowsNothingWhenEmpty)
{
    DialogRecorder recorder;
    dialog.Translate(nullptr, db::DatabaseError(QStringLiteral("Falha: CTB_ONLINE lançamento recusado")));
    EXPECT_TRUE(recorder.dialogs.isEmpty());
    EXPECT_EQ(fixture.scalar(QStringLiteral("select count(*) from talvo_fis.inconsistencia_contabilizacao")), "0");
}

TEST_F(ErrorDialog, AccountingMarkerInLowerCaseIsAnOrdinaryError)
{
    DialogRecorder recorder;
    dialog.Translate(nullptr, db::DatabaseError(QStringLiteral("falha ctb_online")));
    ASSERT_EQ(recorder.dialogs.size(), 1);
    EXPECT_EQ(recorder.dialogs[0].text, QStringLiteral("falha ctb_online"));
}

TEST_F(ErrorDialog, TranslatorFailureLeavesTheHandler)
{
    DialogRecorder recorder;
    dataModule.module().Database1.close();
    dataModule.module().Database1.setOwnLoginConninfo(QStringLiteral("host=/nonexistent"));
    EXPECT_THROW(dialog.Translate(nullptr, std::runtime_error("x")), db::DatabaseError);
    EXPECT_TRUE(recorder.dialogs.isEmpty());
}

TEST_F(ErrorDialog, EnterCloses)
{
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Fechar1->shortcut(), QKeySequence(Qt::Key_Return));
}

} // namespace
