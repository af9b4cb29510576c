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

// Without the database the translation cannot run; the operator still gets
// a message, and the server's text stays the technical information.
TEST_F(ErrorDialog, WithoutTheDatabaseTheConnectionLossIsShown)
{
    DialogRecorder recorder;
    dataModule.module().Database1.close();
    dataModule.module().Database1.setOwnLoginConninfo(QStringLiteral("host=/nonexistent"));
    const QString raw = QStringLiteral("server closed the connection unexpectedly");
    dialog.Translate(nullptr, db::DatabaseError(raw));
    ASSERT_EQ(recorder.dialogs.size(), 1);
    EXPECT_EQ(recorder.dialogs[0].text, QStringLiteral("Conexão com o banco de dados perdida. Por favor verifique."));
    EXPECT_EQ(dialog.sMensagemTecnica, raw);
}

// The window speaks the host's language, the database's message included
// (the name it quotes kept); the raw text stays under the technical information.
TEST_F(ErrorDialog, SpeaksTheHostsLanguage)
{
    const struct {
        int idioma;
        const char *duplicado, *conexao, *caption, *copiar;
    } casos[] = {
        {1, "Registro já cadastrado (pk_lote). Por favor verifique.",
         "Conexão com o banco de dados perdida. Por favor verifique.", "Mensagem", "Copiar informações técnicas"},
        {2, "Registro ya existente (pk_lote). Por favor verifique.",
         "Conexión con la base de datos perdida. Por favor verifique.", "Mensaje", "Copiar información técnica"},
        {3, "Record already exists (pk_lote). Please check.", "Connection to the database lost. Please check.",
         "Message", "Copy technical information"},
    };
    ASSERT_TRUE(dataModule.usarTraducaoDemo());
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.idioma);
        dataModule.module().setActiveLanguage(caso.idioma);
        DialogRecorder recorder;
        const QString raw = QStringLiteral("duplicate key value violates unique constraint \"pk_lote\"");
        dialog.Translate(nullptr, db::DatabaseError(raw));
        dialog.Translate(nullptr, db::DatabaseError(QStringLiteral("no connection to the server")));
        ASSERT_EQ(recorder.dialogs.size(), 2);
        EXPECT_EQ(recorder.dialogs[0].text, QString::fromUtf8(caso.duplicado));
        EXPECT_EQ(recorder.dialogs[0].caption, QString::fromUtf8(caso.caption));
        EXPECT_EQ(recorder.dialogs[1].text, QString::fromUtf8(caso.conexao));
        EXPECT_EQ(dialog.Copiarinformaestcnicas1->text(), QString::fromUtf8(caso.copiar));
        dialog.Copiarinformaestcnicas1Click();
        EXPECT_TRUE(QApplication::clipboard()->text().endsWith(QStringLiteral("no connection to the server\r\n")));
    }
    dataModule.module().setActiveLanguage(TDataModule_Library::Portuguese);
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
