#include "db/database.h"
#include "db/database_error.h"
#include "db/prepared_statement_scope.h"
#include "db/query.h"
#include "support/test_database.h"

#include <future>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

// "Data_Base" bound to a connection of the test database; the statements the
// server holds for that session are read from pg_prepared_statements on it.
class PreparedStatementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = testsupport::connect();
        database.bindHandle(host);
    }
    void TearDown() override
    {
        database.close();
        PQfinish(host);
    }

    db::Connection &connection() { return *database.connection(); }

    QString preparedOnServer()
    {
        return testsupport::scalar(host, QStringLiteral("select count(*) from pg_prepared_statements"));
    }

    static qint64 dobro(qint64 n)
    {
        db::Query query;
        query.addLine(QStringLiteral("select :n * 2 dobro"));
        query.paramByName(QStringLiteral("n")).setAsInteger(n);
        query.open();
        return query.fieldByName(QStringLiteral("dobro")).asInteger();
    }

    PGconn *host = nullptr;
    db::Database database{QStringLiteral("Data_Base")};
};

TEST_F(PreparedStatementTest, InsideAScopeOneTextIsPreparedOncePerConnection)
{
    EXPECT_EQ(dobro(1), 2);
    EXPECT_EQ(connection().preparedStatementCount(), 0) << "outside a scope nothing is kept";
    {
        const db::PreparedStatementScope escopo;
        const quint64 antes = connection().statementCount();
        for (int n = 1; n <= 5; ++n)
            EXPECT_EQ(dobro(n), 2 * n);
        EXPECT_EQ(connection().statementCount() - antes, 5u);
    }
    EXPECT_EQ(connection().preparedStatementCount(), 1);
    EXPECT_EQ(preparedOnServer(), "1");
    EXPECT_FALSE(db::PreparedStatementScope::active());
}

// The same text with other parameter types is another statement: a value
// bound as a decimal must not be read through an integer statement.
TEST_F(PreparedStatementTest, OtherParameterTypesGetTheirOwnStatement)
{
    const db::PreparedStatementScope escopo;
    db::Query query;
    query.addLine(QStringLiteral("select :v / 2 metade"));
    query.paramByName(QStringLiteral("v")).setAsInteger(5);
    query.open();
    EXPECT_EQ(query.fieldByName(QStringLiteral("metade")).asString(), "2");
    query.paramByName(QStringLiteral("v")).setAsFloat(5);
    query.open();
    EXPECT_DOUBLE_EQ(query.fieldByName(QStringLiteral("metade")).asFloat(), 2.5);
    query.paramByName(QStringLiteral("v")).clear(db::ParamType::Double);
    query.open();
    EXPECT_TRUE(query.fieldByName(QStringLiteral("metade")).isNull());
    EXPECT_EQ(connection().preparedStatementCount(), 2);
}

TEST_F(PreparedStatementTest, AStatementTheServerRefusesIsReportedAndNotKept)
{
    const db::PreparedStatementScope escopo;
    db::Query query;
    query.addLine(QStringLiteral("selec :n"));
    query.paramByName(QStringLiteral("n")).setAsInteger(1);
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        try {
            query.open();
            FAIL() << "a syntax error must raise";
        } catch (const db::DatabaseError &e) {
            EXPECT_EQ(e.sqlState(), "42601") << e.what();
        }
    }
    EXPECT_EQ(connection().preparedStatementCount(), 0);
    EXPECT_EQ(dobro(4), 8);
}

// After the session behind the handle is replaced its statements are gone;
// forgetting them makes the next use prepare them again.
TEST_F(PreparedStatementTest, ForgottenStatementsArePreparedAgainAfterAReset)
{
    const db::PreparedStatementScope escopo;
    EXPECT_EQ(dobro(3), 6);
    PQreset(host);
    ASSERT_EQ(PQstatus(host), CONNECTION_OK);
    EXPECT_THROW(dobro(3), db::DatabaseError) << "the new session does not know the old statement";

    connection().forgetPreparedStatements();
    EXPECT_EQ(connection().preparedStatementCount(), 0);
    EXPECT_EQ(dobro(3), 6);
    EXPECT_EQ(preparedOnServer(), "1");
}

TEST_F(PreparedStatementTest, TheScopeBelongsToItsThread)
{
    const db::PreparedStatementScope escopo;
    auto outra = std::async(std::launch::async, [] {
        const bool ativo = db::PreparedStatementScope::active();
        return std::make_pair(ativo, dobro(21));
    });
    const auto [ativoNaOutra, resultado] = outra.get();
    EXPECT_FALSE(ativoNaOutra);
    EXPECT_EQ(resultado, 42);
    EXPECT_EQ(connection().preparedStatementCount(), 0);
}

} // namespace
