#include "db/placeholder_scanner.h"

#include <gtest/gtest.h>

namespace {

struct ScanCase {
    const char *sql;
    const char *text;
    QStringList names;
};

class PlaceholderScanner : public ::testing::TestWithParam<ScanCase> {};

TEST_P(PlaceholderScanner, ReplacesOnlyRealPlaceholders)
{
    const ScanCase &c = GetParam();
    const db::ScannedStatement scanned = db::scanPlaceholders(QString::fromUtf8(c.sql));
    EXPECT_EQ(scanned.text.toStdString(), std::string(c.text));
    EXPECT_EQ(scanned.names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, PlaceholderScanner,
    ::testing::Values(
        ScanCase{"select :a, :b from dual", "select $1, $2 from dual", {"a", "b"}},
        // One name, one value, whatever its letter case.
        ScanCase{"where x = :Chave or y = :CHAVE", "where x = $1 or y = $1", {"Chave"}},
        ScanCase{"select ':x' from t where a = :y", "select ':x' from t where a = $1", {"y"}},
        ScanCase{"select 'it''s :x', :y", "select 'it''s :x', $1", {"y"}},
        ScanCase{"select \"a:b\" from t where c = :c", "select \"a:b\" from t where c = $1", {"c"}},
        ScanCase{"select 1 -- :x\n, :y", "select 1 -- :x\n, $1", {"y"}},
        ScanCase{"select /* :x\n:z */ :y", "select /* :x\n:z */ $1", {"y"}},
        ScanCase{"select a::int, :b::numeric", "select a::int, $1::numeric", {"b"}},
        ScanCase{"select pkg.f(:1) m from dual", "select pkg.f($1) m from dual", {"1"}},
        ScanCase{"select a : b, x := 1", "select a : b, x := 1", {}},
        ScanCase{"where name like '*BDE*%' and n = :n", "where name like '*BDE*%' and n = $1", {"n"}},
        ScanCase{"select 'open :x", "select 'open :x", {}},
        ScanCase{"select /* open :x", "select /* open :x", {}},
        ScanCase{"select :id_layout_exp, :ID_LAYOUT_EXP + :b", "select $1, $1 + $2", {"id_layout_exp", "b"}}));

TEST(PlaceholderScannerIdentifiers, CollectsQuotedIdentifiers)
{
    const db::ScannedStatement scanned = db::scanPlaceholders(QStringLiteral("select sysdate() \"Data\", user \"USER\" from dual"));
    EXPECT_TRUE(scanned.quotedIdentifiers.contains(QStringLiteral("Data")));
    EXPECT_TRUE(scanned.quotedIdentifiers.contains(QStringLiteral("USER")));
    EXPECT_EQ(scanned.quotedIdentifiers.size(), 2);
}

} // namespace
