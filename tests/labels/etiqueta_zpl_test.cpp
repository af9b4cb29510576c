#include "support/failure_of.h"
#include "label_fixture.h"

#include "labels/etiqueta_zpl.h"
#include "labels/parametros_etiqueta.h"
#include "db/query.h"
#include "db/transaction.h"

#include <QFile>
#include <functional>
#include <optional>

namespace {

class ZplRendering : public LabelTest {
protected:
    bool print(double layout, const QString &resolution = QStringLiteral("1"), const QString &fixedSql = QString())
    {
        return ImprimirEtiquetaZPL(params, port(), fixedSql, layout, resolution);
    }
    TParametrosEtiquetaList params;
};

TEST_F(ZplRendering, EveryRowPrintsOneLabelAndRecordsTheLayoutUse)
{
    insertLayout(15, QStringLiteral("select n as caixa, :peso * n as peso from generate_series(1, 3) n"),
                 QStringLiteral("^XA^FD<<CAIXA>>-<<PESO>>^XZ"));
    params.Add({QStringLiteral("PESO"), 1.5, ftFloat});
    EXPECT_TRUE(print(15));
    // Numbers as the workstation writes them (decimal comma); CR LF after each label.
    EXPECT_EQ(read(), QByteArray("^XA^FD1-1,5^XZ\r\n^XA^FD2-3^XZ\r\n^XA^FD3-4,5^XZ\r\n"));
    EXPECT_EQ(usesOf(15), 3);
}

TEST_F(ZplRendering, NoRowPrintsNothingAndStillSucceeds)
{
    insertLayout(16, QStringLiteral("select 1 as x where false"), QStringLiteral("^XA<<X>>^XZ"));
    EXPECT_TRUE(print(16));
    EXPECT_FALSE(QFile::exists(port()));
    EXPECT_EQ(usesOf(16), 0);
}

TEST_F(ZplRendering, ResolutionComesFromTheStationAndDefaultsTo203Dpi)
{
    insertLayout(20, QStringLiteral("select 'x' as v"), QStringLiteral("203 <<V>>"), QStringLiteral("300 <<V>>"),
                 QStringLiteral("600 <<V>>"));
    EXPECT_TRUE(print(20, QString()));
    fixture.exec(QStringLiteral("insert into talvo_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, "
                                "estacao, resolucao_impressora_zebra) values (1, 1, 'ESTACAO-ETIQUETA', '3')"));
    EXPECT_TRUE(print(20, QString()));
    EXPECT_EQ(read(), QByteArray("203 x\r\n600 x\r\n"));
}

// The station's row is looked up for the company the session has at each
// label: a switch through the setter between two labels is seen by the next.
TEST_F(ZplRendering, ResolutionFollowsTheSessionsCompanyAtEachLabel)
{
    insertLayout(22, QStringLiteral("select 'x' as v"), QStringLiteral("203 <<V>>"), QStringLiteral("300 <<V>>"),
                 QStringLiteral("600 <<V>>"));
    fixture.exec(QStringLiteral("insert into talvo_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, "
                                "estacao, resolucao_impressora_zebra) values (1, 1, 'ESTACAO-ETIQUETA', '3'), "
                                "(2, 2, 'ESTACAO-ETIQUETA', '2'), (3, 2, 'OUTRA-ESTACAO', '3')"));
    for (const double empresa : {1.0, 2.0, 1.0, 3.0, 2.0}) {
        dataModule.module().SetEmpresa(empresa);
        EXPECT_TRUE(print(22, QString())) << empresa;
    }
    EXPECT_EQ(read(), QByteArray("600 x\r\n300 x\r\n600 x\r\n203 x\r\n300 x\r\n"));
}

TEST_F(ZplRendering, UnknownResolutionSendsNothingButRecordsTheUse)
{
    insertLayout(21, QStringLiteral("select 'x' as v"), QStringLiteral("203 <<V>>"));
    EXPECT_TRUE(print(21, QStringLiteral("4")));
    EXPECT_FALSE(QFile::exists(port()));
    EXPECT_EQ(usesOf(21), 1);
}

TEST_F(ZplRendering, LayoutChecksNameTheMissingPart)
{
    insertLayout(30, QStringLiteral("  "), QStringLiteral("^XA^XZ"));
    insertLayout(31, QStringLiteral("select 1 as x"), QStringLiteral("^XA^XZ"), QStringLiteral(" "));
    insertLayout(32, QStringLiteral("select 1 as x"), QString(), QStringLiteral("^XA^XZ"));
    insertLayout(33, QStringLiteral("select 1 as x"), QStringLiteral("^XA^XZ"));
    fixture.exec(QStringLiteral("update talvo_ven.layout_exp set novo_layout = 0 where id_layout_exp = 33"));
    const struct {
        double layout;
        QString resolution;
        QString message;
    } cases[] = {
        {99, QStringLiteral("1"), QStringLiteral("Layout Etiqueta (99) não localizado. Por favor verifique.")},
        {33, QStringLiteral("1"), QStringLiteral("Layout Etiqueta (33) não localizado. Por favor verifique.")},
        {30, QStringLiteral("1"),
         QStringLiteral("O campo Comando SQL do Layout Etiqueta (30) está vazio. Por favor verifique.")},
        {31, QStringLiteral("2"),
         QStringLiteral("O campo Código ZPL 300 dpi do Layout Etiqueta (31) está vazio. Por favor verifique.")},
        {31, QStringLiteral("3"),
         QStringLiteral("O campo Código ZPL 600 dpi do Layout Etiqueta (31) está vazio. Por favor verifique.")},
        {32, QStringLiteral("1"),
         QStringLiteral("O campo Código ZPL 203 dpi do Layout Etiqueta (32) está vazio. Por favor verifique.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf([&] { print(c.layout, c.resolution); }), c.message) << c.layout;
    // The statement check applies even with a fixed statement.
    EXPECT_EQ(failureOf([&] { print(30, QStringLiteral("1"), QStringLiteral("select 1 as x")); }),
              cases[2].message);
    EXPECT_FALSE(QFile::exists(port()));
}

TEST_F(ZplRendering, ParametersAreMatchedWithoutCaseAndMustBeDeclared)
{
    insertLayout(40, QStringLiteral("select :numero_caixa::text as caixa, :Quantidade::int as qtd"),
                 QStringLiteral("<<CAIXA>>/<<QTD>>"));
    params.Add({QStringLiteral("NUMERO_CAIXA"), QStringLiteral("000123"), ftString});
    EXPECT_EQ(failureOf([&] { print(40); }),
              QStringLiteral("Parâmetro (Quantidade) informado no SQL do Layout de Etiqueta (40) não previsto na "
                             "Rotina de Impressão"));
    params.Add({QStringLiteral("QUANTIDADE"), 12, ftInteger});
    EXPECT_TRUE(print(40));
    EXPECT_EQ(read(), QByteArray("000123/12\r\n"));
}

// A layout statement may only read: alone or inside the caller's
// transaction, a write fails the label and leaves nothing behind, and the
// caller's transaction goes on writing.
TEST_F(ZplRendering, LayoutStatementThatWritesFailsAndWritesNothing)
{
    fixture.exec(QStringLiteral("create table public.escrita_layout (n int); "
                                "create function public.escreve_layout() returns int language sql "
                                "as 'insert into public.escrita_layout values (1) returning n'"));
    insertLayout(44, QStringLiteral("select public.escreve_layout() as n"), QStringLiteral("<<N>>"));
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction);
        std::optional<db::Transaction> transaction;
        if (inTransaction)
            transaction.emplace();
        EXPECT_EQ(failureOf([&] { print(44); }), QStringLiteral("cannot execute INSERT in a read-only transaction"));
        if (transaction) {
            db::Query own;
            own.addLine(QStringLiteral("insert into public.escrita_layout values (2)"));
            own.execSql();
            transaction->commit();
        }
    }
    EXPECT_EQ(fixture.scalar(QStringLiteral("select string_agg(n::text, ',') from public.escrita_layout")), QStringLiteral("2"));
    EXPECT_FALSE(QFile::exists(port()));
}

TEST_F(ZplRendering, FixedStatementReplacesTheLayoutStatement)
{
    insertLayout(41, QStringLiteral("select 'layout' as origem"), QStringLiteral("<<ORIGEM>>"));
    EXPECT_TRUE(print(41, QStringLiteral("1"), QStringLiteral("select 'fixo' as origem")));
    EXPECT_EQ(read(), QByteArray("fixo\r\n"));
}

TEST_F(ZplRendering, ValueThatDoesNotFitItsTypeIsRefused)
{
    insertLayout(42, QStringLiteral("select :banda as b"), QStringLiteral("<<B>>"));
    params.Add({QStringLiteral("BANDA"), QStringLiteral("esquerda"), ftInteger});
    EXPECT_EQ(failureOf([&] { print(42); }),
              QStringLiteral("Atenção Problemas no parâmetro banda com valor esquerda e tipo de dados 3"));
    EXPECT_EQ(usesOf(42), 0);
}

TEST_F(ZplRendering, TypedValuesAndNullsReachTheStatement)
{
    insertLayout(43,
                 QStringLiteral("select :DATA_PRODUCAO as dp, :DATA_VALIDADE as dv, :PESO as p, :CLIENTE as c, "
                                ":CRACHA as cr"),
                 QStringLiteral("<<DP>>|<<DV>>|<<P>>|<<C>>|<<CR>>"));
    params.Add({QStringLiteral("DATA_PRODUCAO"), QDateTime(QDate(2024, 5, 13), QTime(0, 0)), ftDateTime});
    params.Add({QStringLiteral("DATA_VALIDADE"), QDateTime(QDate(2024, 6, 2), QTime(8, 15, 42)), ftDateTime});
    params.Add({QStringLiteral("PESO"), 18.45, ftFloat});
    params.Add({QStringLiteral("CLIENTE"), QVariant(), ftFloat});
    params.Add({QStringLiteral("CRACHA"), QVariant::fromValue(nullptr), ftString});
    EXPECT_TRUE(print(43));
    EXPECT_EQ(read(), QByteArray("13/05/2024|02/06/2024 08:15:42|18,45||\r\n"));
}

TEST_F(ZplRendering, PlaceholderPresenceIsCaseExactAndReplacementIgnoresCase)
{
    // The column comes back as PRODUTO; "<<produto>>" alone is not found.
    insertLayout(50, QStringLiteral("select 'P1' as produto"), QStringLiteral("a <<produto>> b"));
    // Present as written, so the mixed-case occurrence goes too.
    insertLayout(51, QStringLiteral("select 'P1' as produto"), QStringLiteral("<<PRODUTO>> <<Produto>>"));
    // A quoted alias keeps its case.
    insertLayout(52, QStringLiteral("select 'P1' as \"Produto\""), QStringLiteral("<<Produto>> <<PRODUTO>>"));
    EXPECT_TRUE(print(50));
    EXPECT_TRUE(print(51));
    EXPECT_TRUE(print(52));
    EXPECT_EQ(read(), QByteArray("a <<produto>> b\r\nP1 P1\r\nP1 P1\r\n"));
}

TEST_F(ZplRendering, UnicodePlaceholderIsDecodedFromHexadecimal)
{
    // "Ação" as UTF-16 little-endian code units.
    insertLayout(53, QStringLiteral("select '4100e700e3006f00' as descricao"),
                 QStringLiteral("^FD<<UNICODE DESCRICAO>>^FS <<DESCRICAO>>"));
    EXPECT_TRUE(print(53));
    EXPECT_EQ(QString::fromUtf8(read()), QStringLiteral("^FDAção^FS 4100e700e3006f00\r\n"));
}

TEST_F(ZplRendering, PrinterFailureStopsAtTheFailingRow)
{
    insertLayout(60, QStringLiteral("select n from generate_series(1, 2) n"), QStringLiteral("<<N>>"));
    const QString missing = folder.filePath(QStringLiteral("no/such/dir"));
    EXPECT_EQ(failureOf([&] { ImprimirEtiquetaZPL(params, missing, QString(), 60, QStringLiteral("1")); }),
              QStringLiteral("Problemas ao abrir conexão com a porta ") + missing + QStringLiteral(" da impressora !"));
    EXPECT_EQ(usesOf(60), 0);
}

TEST(ParametrosEtiquetaList, GetParamIgnoresCaseAndReturnsTheFirst)
{
    TParametrosEtiquetaList list;
    EXPECT_EQ(list.Add({QStringLiteral("Empresa"), 1.0, ftFloat}), 0);
    EXPECT_EQ(list.Add({QStringLiteral("EMPRESA"), QStringLiteral("P1"), ftString}), 1);
    ASSERT_NE(list.GetParam(QStringLiteral("empresa")), nullptr);
    EXPECT_EQ(list.GetParam(QStringLiteral("empresa")), &list.Get(0));
    EXPECT_EQ(list.GetParam(QStringLiteral("CLIENTE")), nullptr);
    EXPECT_EQ(list.Count(), 2);
}

} // namespace
