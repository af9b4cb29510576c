#include "db/database.h"
#include "db/database_error.h"
#include "db/query.h"
#include "db/transaction.h"
#include "support/test_database.h"

#include <QDateTime>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <thread>

namespace {

// "Data_Base" bound to a connection of the test database, as after DBSync.
class QueryTest : public ::testing::Test {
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

    QString typeOf(const std::function<void(db::Param &)> &bind)
    {
        db::Query query;
        query.addLine(QStringLiteral("select pg_typeof(:v)::text t"));
        bind(query.paramByName(QStringLiteral("v")));
        query.open();
        return query.fieldByName(QStringLiteral("t")).asString();
    }

    PGconn *host = nullptr;
    db::Database database{QStringLiteral("Data_Base")};
};

TEST_F(QueryTest, ParametersTravelWithTheirType)
{
    EXPECT_EQ(typeOf([](db::Param &p) { p.setAsString(QStringLiteral("x")); }), "text");
    EXPECT_EQ(typeOf([](db::Param &p) { p.setAsInteger(7); }), "bigint");
    EXPECT_EQ(typeOf([](db::Param &p) { p.setAsFloat(1.5); }), "numeric");
    EXPECT_EQ(typeOf([](db::Param &p) { p.setAsDateTime(QDateTime::currentDateTime()); }),
              "timestamp without time zone");
    EXPECT_EQ(typeOf([](db::Param &p) { p.setAsDate(QDate(2026, 12, 15)); }), "date");
    EXPECT_EQ(typeOf([](db::Param &p) { p.clear(db::ParamType::Double); }), "numeric");
}

// A decimal reaches the server as the decimal it stands for, so it equals the
// numeric it was read from and keeps every digit a double can carry.
TEST_F(QueryTest, DecimalsTravelAsTheShortestExactNumeric)
{
    const struct {
        double value;
        const char *text;
    } casos[] = {
        {12.345, "12.345"},
        {0.1 + 0.2, "0.30000000000000004"},
        {5000001, "5000001"},
        {-0.001, "-0.001"},
        {1e21, "1000000000000000000000"},
        {9007199254740993.0, "9007199254740992"},
    };
    for (const auto &caso : casos) {
        db::Query query;
        query.addLine(QStringLiteral("select :v::text texto"));
        query.paramByName(QStringLiteral("v")).setAsFloat(caso.value);
        query.open();
        EXPECT_EQ(query.fieldByName(QStringLiteral("texto")).asString(), QString::fromLatin1(caso.text)) << caso.text;
    }
    db::Query igual;
    igual.addLine(QStringLiteral("select (12.345::numeric = :v)::int igual"));
    igual.paramByName(QStringLiteral("v")).setAsFloat(12.345);
    igual.open();
    EXPECT_EQ(igual.fieldByName(QStringLiteral("igual")).asInteger(), 1);
}

// A key compared with a bound number keeps its index: the parameter takes
// the column's side of the comparison instead of casting the column.
TEST_F(QueryTest, BoundNumbersKeepTheIndexOfANumericKey)
{
    testsupport::exec(host, QStringLiteral("create temp table chave (id numeric primary key, n int);"
                                           "insert into chave select g, g from generate_series(1, 1000) g;"
                                           "analyze chave; set enable_seqscan = off"));
    const std::function<void(db::Param &)> vinculos[] = {
        [](db::Param &p) { p.setAsFloat(500); },
        [](db::Param &p) { p.setAsInteger(500); },
    };
    for (const auto &vincular : vinculos) {
        db::Query plano;
        plano.addLine(QStringLiteral("explain select n from chave where id = :id"));
        vincular(plano.paramByName(QStringLiteral("id")));
        plano.open();
        EXPECT_TRUE(plano.fieldByName(QStringLiteral("QUERY PLAN")).asString().startsWith(QLatin1String("Index Scan")))
            << plano.fieldByName(QStringLiteral("QUERY PLAN")).asString().toStdString();
    }
}

TEST_F(QueryTest, ValuesRoundTripIncludingNulls)
{
    testsupport::exec(host, QStringLiteral("create temp table t (s varchar, i bigint, d numeric, ts timestamp(0), dt date)"));
    const QString hostile = QStringLiteral("'; drop table t; -- ação \"x\" :y");
    db::Query insert;
    insert.addLine(QStringLiteral("insert into t values (:s, :i, :d, :ts, :dt)"));
    insert.paramByName(QStringLiteral("s")).setAsString(hostile);
    insert.paramByName(QStringLiteral("i")).setAsInteger(9007199254740993LL);
    insert.paramByName(QStringLiteral("d")).setAsFloat(12.345);
    insert.paramByName(QStringLiteral("ts")).setAsDateTime(QDateTime(QDate(2026, 12, 15), QTime(13, 45, 10)));
    insert.paramByName(QStringLiteral("dt")).setAsDate(QDate(2026, 2, 28));
    insert.execSql();
    EXPECT_EQ(insert.rowsAffected(), 1);
    for (const char *name : {"s", "i", "d", "ts", "dt"})
        insert.paramByName(QString::fromLatin1(name)).clear(db::ParamType::Text);
    insert.paramByName(QStringLiteral("i")).clear(db::ParamType::Integer);
    insert.paramByName(QStringLiteral("d")).clear(db::ParamType::Double);
    insert.paramByName(QStringLiteral("ts")).clear(db::ParamType::DateTime);
    insert.paramByName(QStringLiteral("dt")).clear(db::ParamType::Date);
    insert.execSql();

    db::Query read;
    read.addLine(QStringLiteral("select * from t order by s nulls last"));
    read.open();
    ASSERT_EQ(read.recordCount(), 2);
    EXPECT_EQ(read.fieldByName(QStringLiteral("S")).asString(), hostile);
    EXPECT_EQ(read.fieldByName(QStringLiteral("i")).asInteger(), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(read.fieldByName(QStringLiteral("D")).asFloat(), 12.345);
    EXPECT_EQ(read.fieldByName(QStringLiteral("D")).asString(), "12.345");
    EXPECT_EQ(read.fieldByName(QStringLiteral("TS")).asDateTime(), QDateTime(QDate(2026, 12, 15), QTime(13, 45, 10)));
    EXPECT_EQ(read.fieldByName(QStringLiteral("DT")).asDateTime().date(), QDate(2026, 2, 28));
    EXPECT_EQ(read.fieldByName(QStringLiteral("DT")).asString(), "28/02/2026");

    read.next();
    ASSERT_FALSE(read.eof());
    for (const char *name : {"s", "i", "d", "ts", "dt"}) {
        const db::Field field = read.fieldByName(QString::fromLatin1(name));
        EXPECT_TRUE(field.isNull()) << name;
        EXPECT_EQ(field.asString(), QString()) << name;
        EXPECT_EQ(field.asInteger(), 0) << name;
        EXPECT_EQ(field.asFloat(), 0.0) << name;
        EXPECT_FALSE(field.asVariant().isValid()) << name;
    }
    EXPECT_FALSE(read.fieldByName(QStringLiteral("ts")).asDateTime().isValid());
    EXPECT_THROW(db::variantToDouble(read.fieldByName(QStringLiteral("d")).asVariant()), db::DatabaseError);
    EXPECT_THROW(db::variantToDateTime(read.fieldByName(QStringLiteral("ts")).asVariant()), db::DatabaseError);
    read.next();
    EXPECT_TRUE(read.eof());
}

TEST_F(QueryTest, RepeatedNameBindsOneValue)
{
    db::Query query;
    query.addLine(QStringLiteral("select :a + :A as soma,"));
    query.addLine(QStringLiteral("       :a * 10 as vezes"));
    query.paramByName(QStringLiteral("A")).setAsInteger(21);
    query.open();
    EXPECT_EQ(query.fieldByName(QStringLiteral("SOMA")).asInteger(), 42);
    EXPECT_EQ(query.fieldByName(QStringLiteral("vezes")).asInteger(), 210);
    EXPECT_EQ(query.paramNames(), QStringList{QStringLiteral("a")});
}

TEST_F(QueryTest, UnquotedNamesAreUpperCaseQuotedKeptAsWritten)
{
    db::Query query;
    query.addLine(QStringLiteral("select 1 abc, 2 \"MiXed\", 3 \"lower\", 4 as Other, count(*) from (select 1) x"));
    query.open();
    EXPECT_EQ(query.fieldNames(),
              (QStringList{QStringLiteral("ABC"), QStringLiteral("MiXed"), QStringLiteral("lower"),
                           QStringLiteral("OTHER"), QStringLiteral("COUNT")}));
    EXPECT_EQ(query.fieldByName(QStringLiteral("mixed")).asInteger(), 2);
    EXPECT_EQ(query.fieldByName(QStringLiteral("other")).asInteger(), 4);
    EXPECT_TRUE(query.hasField(QStringLiteral("Abc")));
    EXPECT_THROW(query.fieldByName(QStringLiteral("missing")), db::DatabaseError);
}

TEST_F(QueryTest, ParameterMistakesAreReported)
{
    db::Query query;
    query.addLine(QStringLiteral("select :a, :b"));
    EXPECT_THROW(query.paramByName(QStringLiteral("c")), db::DatabaseError);
    query.paramByName(QStringLiteral("a")).setAsInteger(1);
    try {
        query.open();
        FAIL() << "an unbound parameter must not run";
    } catch (const db::DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("\"b\""))) << e.what();
    }
}

TEST_F(QueryTest, ServerErrorsCarryTheServerMessage)
{
    db::Query query;
    query.addLine(QStringLiteral("selec 1"));
    try {
        query.open();
        FAIL() << "a syntax error must raise";
    } catch (const db::DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("syntax error"))) << e.what();
        EXPECT_EQ(e.sqlState(), "42601");
    }
    db::Query raise;
    raise.addLine(QStringLiteral("do $$ begin raise exception 'ERRO CTB_ONLINE: lançamento'; end $$"));
    try {
        raise.execSql();
        FAIL();
    } catch (const db::DatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ERRO CTB_ONLINE: lançamento"));
    }
}

TEST_F(QueryTest, AliasIsFoundWithoutLetterCase)
{
    db::Query query(QStringLiteral("data_base"));
    query.addLine(QStringLiteral("select 5 n"));
    query.open();
    EXPECT_EQ(query.fieldByName(QStringLiteral("N")).asInteger(), 5);

    db::Query unknown(QStringLiteral("Outra_Base"));
    unknown.addLine(QStringLiteral("select 1"));
    EXPECT_THROW(unknown.open(), db::DatabaseError);
}

TEST_F(QueryTest, ClosingTheDatabaseNeverClosesTheHostConnection)
{
    database.close();
    {
        db::Database other(QStringLiteral("Temporaria"));
        other.bindHandle(host);
    }
    EXPECT_EQ(PQstatus(host), CONNECTION_OK);
    EXPECT_EQ(testsupport::scalar(host, QStringLiteral("select 1")), "1");
}

TEST_F(QueryTest, LostConnectionRaisesAndIsNotRetried)
{
    const QString pid = testsupport::scalar(host, QStringLiteral("select pg_backend_pid()"));
    testsupport::Connection killer;
    killer.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    db::Query query;
    query.addLine(QStringLiteral("select 1"));
    EXPECT_THROW(query.open(), db::DatabaseError);
    EXPECT_THROW(query.open(), db::DatabaseError);
}

// Adds n to the test's temporary table tx through the station's connection.
void insertIntoTx(int n)
{
    db::Query query;
    query.addLine(QStringLiteral("insert into tx values (:n)"));
    query.paramByName(QStringLiteral("n")).setAsInteger(n);
    query.execSql();
}

TEST_F(QueryTest, TransactionRollsBackUnlessCommitted)
{
    testsupport::exec(host, QStringLiteral("create temp table tx (n int)"));
    {
        db::Transaction transaction;
        insertIntoTx(1);
    }
    {
        db::Transaction transaction;
        insertIntoTx(2);
        transaction.commit();
    }
    EXPECT_EQ(testsupport::scalar(host, QStringLiteral("select string_agg(n::text, ',') from tx")), "2");
}

// An inner transaction would commit the outer one's statements early: it is
// refused and leaves the outer one as it was. A commit the server answers
// with ROLLBACK (the transaction had failed) is a failure, not a success.
TEST_F(QueryTest, TransactionNeitherNestsNorTakesARollbackForACommit)
{
    testsupport::exec(host, QStringLiteral("create temp table tx (n int primary key)"));
    {
        db::Transaction outer;
        insertIntoTx(1);
        EXPECT_THROW(db::Transaction inner, db::DatabaseError);
        insertIntoTx(2);
        // Still the outer transaction: dropped with it.
    }
    EXPECT_EQ(testsupport::scalar(host, QStringLiteral("select count(*) from tx")), "0");
    {
        db::Transaction failed;
        insertIntoTx(3);
        EXPECT_THROW(insertIntoTx(3), db::DatabaseError);
        EXPECT_THROW(failed.commit(), db::DatabaseError);
    }
    EXPECT_EQ(testsupport::scalar(host, QStringLiteral("select count(*) from tx")), "0");
    // The connection is usable again afterwards.
    {
        db::Transaction next;
        insertIntoTx(4);
        next.commit();
    }
    EXPECT_EQ(testsupport::scalar(host, QStringLiteral("select string_agg(n::text, ',') from tx")), "4");
}

TEST_F(QueryTest, CommittedTransactionFreesTheConnectionForOtherThreads)
{
    db::Transaction transaction;
    transaction.commit();
    // Still in scope: another thread must not have to wait for its end.
    auto other = std::async(std::launch::async, [] {
        db::Query query;
        query.addLine(QStringLiteral("select 1 n"));
        query.open();
        return query.fieldByName(QStringLiteral("n")).asInteger();
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(other.get(), 1);
}

// Three threads share one connection, as the user-interface thread, the
// reading thread and a label generator do; each must get its own answers.
TEST_F(QueryTest, ThreeThreadsShareTheConnection)
{
    std::atomic<int> wrong{0};
    std::atomic<int> failures{0};
    auto work = [&](int id) {
        for (int i = 0; i < 150; ++i) {
            try {
                db::Query query;
                query.addLine(QStringLiteral("select :id::bigint * 1000 + :i::bigint v, repeat('x', 200) pad"));
                query.paramByName(QStringLiteral("id")).setAsInteger(id);
                query.paramByName(QStringLiteral("i")).setAsInteger(i);
                query.open();
                if (query.fieldByName(QStringLiteral("v")).asInteger() != id * 1000 + i)
                    ++wrong;
            } catch (...) {
                ++failures;
            }
        }
    };
    std::thread a(work, 1), b(work, 2), c(work, 3);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
