#include "db/database.h"
#include "db/database_error.h"
#include "db/query.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

// What the server adds to a failed statement reaches the technical text; the
// operator's message stays the primary message alone.
class DatabaseErrorText : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = testsupport::connect();
        database.bindHandle(host);
        testsupport::exec(host, QStringLiteral(
            "create temporary table caixa_teste (numero int primary key);"
            "insert into caixa_teste values (7);"
            "create function pg_temp.recusa() returns void language plpgsql as "
            "$$ begin raise exception 'Caixa recusada' using detail = 'Pré-etiqueta 1020001', hint = 'Confira a linha'; end $$"));
    }
    void TearDown() override
    {
        database.close();
        PQfinish(host);
    }

    db::DatabaseError failureOf(const QString &statement)
    {
        db::Query query;
        query.addLine(statement);
        try {
            query.execSql();
        } catch (const db::DatabaseError &e) {
            return e;
        }
        ADD_FAILURE() << "the statement must fail: " << qPrintable(statement);
        return db::DatabaseError(QString());
    }

    PGconn *host = nullptr;
    db::Database database{QStringLiteral("Data_Base")};
};

TEST_F(DatabaseErrorText, KeepsDetailHintAndContext)
{
    const db::DatabaseError duplicate = failureOf(QStringLiteral("insert into caixa_teste values (7)"));
    EXPECT_EQ(duplicate.message(), QStringLiteral("duplicate key value violates unique constraint \"caixa_teste_pkey\""));
    EXPECT_EQ(duplicate.technicalText(),
              duplicate.message() + QStringLiteral("\nDETAIL: Key (numero)=(7) already exists."));
    EXPECT_EQ(duplicate.sqlState(), QStringLiteral("23505"));

    const db::DatabaseError raised = failureOf(QStringLiteral("select pg_temp.recusa()"));
    EXPECT_EQ(raised.message(), QStringLiteral("Caixa recusada"));
    const QStringList lines = raised.technicalText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << qPrintable(raised.technicalText());
    EXPECT_EQ(lines[0], QStringLiteral("Caixa recusada"));
    EXPECT_EQ(lines[1], QStringLiteral("DETAIL: Pré-etiqueta 1020001"));
    EXPECT_EQ(lines[2], QStringLiteral("HINT: Confira a linha"));
    EXPECT_TRUE(lines[3].startsWith(QLatin1String("CONTEXT: PL/pgSQL function pg_temp"))) << qPrintable(lines[3]);
    EXPECT_TRUE(lines[3].contains(QLatin1String("recusa()"))) << qPrintable(lines[3]);

    // Nothing added: the technical text is the message.
    const db::DatabaseError plain = failureOf(QStringLiteral("select 1/0"));
    EXPECT_EQ(plain.technicalText(), plain.message());
}

} // namespace
