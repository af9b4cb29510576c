#include "support/failure_of.h"
#include "db/database_error.h"
#include "host/database_routines.h"
#include "host/rastreio_origem.h"
#include "support/bound_data_module.h"
#include "support/test_database.h"

#include <QBuffer>
#include <QImage>
#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

class DatabaseRoutines : public ::testing::Test {
protected:
    BoundDataModule dataModule;
    testsupport::Connection fixture;
};

TEST_F(DatabaseRoutines, NomeEmpresa)
{
    fixture.exec(QStringLiteral("insert into talvo_fis.empresa (codigo_empresa, razao_social) values (7, 'Frigorífico Sul Ltda')"));
    EXPECT_EQ(NomeEmpresa(7), QStringLiteral("FRIGORÍFICO SUL LTDA"));
    EXPECT_EQ(NomeEmpresa(8), QString());
}

TEST(DatabaseRoutinesOffline, NomeEmpresaOfAllCompaniesNeedsNoDatabase)
{
    // No database is reachable here, so any query would fail.
    db::Database unreachable(QStringLiteral("Data_Base"));
    unreachable.setOwnLoginConninfo(QStringLiteral("host=/nonexistent dbname=none"));
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-1), QStringLiteral("<Todas>"));
    EXPECT_THROW(NomeEmpresa(1), db::DatabaseError);
    // The logo never fails, it only has no picture.
    EXPECT_TRUE(LogotipoEmpresa().isNull());
}

TEST_F(DatabaseRoutines, EmpresaAtualFollowsTheSessionAndLogoIsRead)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    fixture.exec(QStringLiteral("insert into talvo_fis.empresa (codigo_empresa, razao_social, logotipo) values "
                                "(3, 'Três', decode('%1', 'hex')), (4, 'Quatro', null)")
                     .arg(QString::fromLatin1(png.toHex())));

    dataModule.module().SetEmpresa(3);
    EXPECT_EQ(EmpresaAtual(), 3);
    EXPECT_EQ(LogotipoEmpresa().size(), QSize(4, 3));
    dataModule.module().SetEmpresa(4);
    EXPECT_EQ(EmpresaAtual(), 4);
    EXPECT_TRUE(LogotipoEmpresa().isNull());
    dataModule.module().SetEmpresa(99);
    EXPECT_TRUE(LogotipoEmpresa().isNull());
}

TEST_F(DatabaseRoutines, UsuarioAtualIsTheSessionUser)
{
    EXPECT_EQ(UsuarioAtual(), fixture.scalar(QStringLiteral("select session_user")));
}

TEST_F(DatabaseRoutines, BuscaValor)
{
    fixture.exec(QStringLiteral("create table public.busca (id numeric, estacao varchar, valor varchar, ativo int);"
                                "insert into public.busca values (1, 'Est-01', 'um', 1), (2, 'EST-02', 'dois', 0)"));
    EXPECT_EQ(BuscaValor(QStringLiteral("public.busca"), QStringLiteral("valor"), QStringLiteral("upper(estacao)"),
                         QStringLiteral("EST-01")).toString(), QStringLiteral("um"));
    EXPECT_EQ(BuscaValor(QStringLiteral("public.busca"), QStringLiteral("valor"), QStringLiteral("id"), 2).toString(),
              QStringLiteral("dois"));
    EXPECT_TRUE(BuscaValor(QStringLiteral("public.busca"), QStringLiteral("valor"), QStringLiteral("id"), 2,
                           QStringLiteral("ativo = 1")).isNull());
    EXPECT_TRUE(BuscaValor(QStringLiteral("public.busca"), QStringLiteral("valor"), QStringLiteral("id"), 3).isNull());
    // The key value is bound: a quote in it is only ever compared.
    EXPECT_TRUE(BuscaValor(QStringLiteral("public.busca"), QStringLiteral("valor"), QStringLiteral("estacao"),
                           QStringLiteral("x' or '1'='1")).isNull());
}

TEST_F(DatabaseRoutines, ValorConfiguracao)
{
    fixture.exec(QStringLiteral("delete from talvo.config_talvo"));
    EXPECT_TRUE(ValorConfiguracao(QStringLiteral("utiliza_rendimento")).isNull());
    fixture.exec(QStringLiteral("insert into talvo.config_talvo (utiliza_rendimento) values (1)"));
    EXPECT_EQ(ValorConfiguracao(QStringLiteral("utiliza_rendimento")).toInt(), 1);
}

TEST_F(DatabaseRoutines, ProximoSequencial)
{
    fixture.exec(QStringLiteral("create sequence public.seq_teste start 41"));
    EXPECT_EQ(ProximoSequencial(QStringLiteral("  public.seq_teste  ")), 41);
    EXPECT_EQ(ProximoSequencial(QStringLiteral("public.seq_teste")), 42);
    EXPECT_EQ(failureOf([] { ProximoSequencial(QStringLiteral(" talvo.seq_inexistente ")); }),
              QStringLiteral("Sequence talvo.seq_inexistente não existe!"));
    EXPECT_EQ(failureOf([] { ProximoSequencial(QStringLiteral("x') from dual; drop table talvo.clausula_in; --")); }),
              QStringLiteral("Sequence x') from dual; drop table talvo.clausula_in; -- não existe!"));
    EXPECT_EQ(fixture.scalar(QStringLiteral("select to_regclass('talvo.clausula_in') is not null")), "t");
}

TEST_F(DatabaseRoutines, DataHoraServidorIsTheServerClock)
{
    const QDateTime server = DataHoraServidor();
    const QDateTime reference = QDateTime::fromString(
        fixture.scalar(QStringLiteral("select to_char(sysdate(), 'YYYY-MM-DD HH24:MI:SS')")), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(server.isValid());
    EXPECT_LE(qAbs(server.secsTo(reference)), 5);
}

TEST_F(DatabaseRoutines, ClausulaInStoresByValueType)
{
    // The lists belong to the session that wrote them.
    auto scalar = [this](const QString &sql) { return testsupport::scalar(dataModule.hostConnection(), sql); };
    LimpaClausulaIn(9);
    GravaClausulaIn(9, QVariant(int(10)));
    GravaClausulaIn(9, QVariant(short(11)));
    GravaClausulaIn(9, QVariant::fromValue<uchar>(12));
    GravaClausulaIn(9, QVariant(12.5));
    GravaClausulaIn(9, QVariant(QDate(2026, 12, 15)));
    GravaClausulaIn(9, QVariant(QStringLiteral("abc")));
    GravaClausulaIn(8, QVariant(int(99)));
    EXPECT_EQ(scalar(QStringLiteral(
                  "select string_agg(coalesce(numero::text, to_char(data, 'DD/MM/YYYY'), caracter), ',' order by numero, data, caracter)"
                  "  from talvo.clausula_in where chave = 9")),
              QStringLiteral("10,11,12,12.5,15/12/2026,abc"));

    const QList<QVariant> invalid = {QVariant(), QVariant(true), QVariant(qlonglong(1)), QVariant(uint(1)),
                                     QVariant::fromValue<ushort>(1), QVariant::fromValue<signed char>(1)};
    for (const QVariant &value : invalid) {
        EXPECT_EQ(failureOf([&] { GravaClausulaIn(9, value); }), QStringLiteral("Tipo de dado inválido!"))
            << value.typeName();
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from talvo.clausula_in where chave = 9")), "6");

    LimpaClausulaIn(9);
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(chave::text, ',') from talvo.clausula_in")), "8");
}

TEST(NomeEstacao, ClientNameOrComputerName)
{
    const QString computer = QSysInfo::machineHostName().toUpper();
    const struct {
        const char *clientName;
        QString expected;
    } cases[] = {
        {"estacao01", QStringLiteral("ESTACAO01")},
        {"Linha-b", QStringLiteral("LINHA-B")},
        {"ABC", computer},
        {"Console", computer},
        {"MS Sans Serif", computer},
        {"   ", computer},
        {"", computer},
        {"est?cao", computer},
        {"console", QStringLiteral("CONSOLE")},
    };
    for (const auto &c : cases) {
        qputenv("ClientName", c.clientName);
        EXPECT_EQ(NomeEstacao(), c.expected) << c.clientName;
    }
    qunsetenv("ClientName");
    EXPECT_EQ(NomeEstacao(), computer);
}

TEST(HexParaTexto, ConvertsUtf16LittleEndianPairs)
{
    EXPECT_EQ(HexParaTexto("41004200"), QStringLiteral("AB"));
    // Eleven digits: five bytes, two complete units, the fifth byte dropped.
    EXPECT_EQ(HexParaTexto("41004200430"), QStringLiteral("AB"));
    EXPECT_EQ(HexParaTexto("e700e300"), QStringLiteral("çã"));
    EXPECT_EQ(HexParaTexto("4100zz4200"), QStringLiteral("A"));
    EXPECT_EQ(HexParaTexto(""), QString());
}

TEST_F(DatabaseRoutines, LerParametrosSessaoTakesTheRowsOnce)
{
    PGconn *host = dataModule.hostConnection();
    testsupport::exec(host, QStringLiteral("insert into talvo.talvo_session (name, c_value, n_value) values "
                                           "('*BDE*DEFAULT COMPANY', '2', 2), ('*BDE*LANGUAGE', '3', 1), ('OUTRO', 'x', 0)"));
    EXPECT_EQ(LerParametrosSessao(), QStringLiteral("LANGUAGE=3\nDEFAULT COMPANY=2\n"));
    EXPECT_EQ(testsupport::scalar(host, QStringLiteral("select string_agg(name, ',') from talvo.talvo_session")), "OUTRO");
    EXPECT_EQ(LerParametrosSessao(), QString());
}

// Two hosts starting together: each session sees, reads and deletes only the
// rows its own connection wrote.
TEST_F(DatabaseRoutines, SessionRowsBelongToTheConnectionThatWroteThem)
{
    PGconn *host = dataModule.hostConnection();
    testsupport::exec(host, QStringLiteral("insert into talvo.talvo_session (name, c_value, n_value) values "
                                           "('*BDE*LANGUAGE', '2', 1), ('*BDE*DEFAULT COMPANY', '1', 2)"));
    fixture.exec(QStringLiteral("insert into talvo.talvo_session (name, c_value, n_value) values "
                                "('*BDE*LANGUAGE', '3', 1), ('*BDE*DEFAULT COMPANY', '4', 2)"));
    EXPECT_EQ(fixture.scalar(QStringLiteral("select string_agg(c_value, ',' order by n_value) from talvo.talvo_session")),
              "3,4");

    EXPECT_EQ(LerParametrosSessao(), QStringLiteral("LANGUAGE=2\nDEFAULT COMPANY=1\n"));
    EXPECT_EQ(fixture.scalar(QStringLiteral("select string_agg(c_value, ',' order by n_value) from talvo.talvo_session")),
              "3,4");

    // The other host's own reading takes its rows.
    dataModule.module().Database1.close();
    dataModule.module().Database1.bindHandle(fixture.get());
    EXPECT_EQ(LerParametrosSessao(), QStringLiteral("LANGUAGE=3\nDEFAULT COMPANY=4\n"));
    dataModule.module().Database1.close();
    dataModule.module().Database1.bindHandle(host);
    EXPECT_EQ(fixture.scalar(QStringLiteral("select count(*) from talvo.talvo_session")), "0");
}

TEST_F(DatabaseRoutines, SetarDataUtilizacaoLayoutRecordsTheUse)
{
    fixture.exec(QStringLiteral("insert into talvo_ven.layout_exp (id_layout_exp, descricao) values (31, 'Caixa')"));
    SetarDataUtilizacaoLayout(QStringLiteral("Data_Base"), 31);
    EXPECT_EQ(fixture.scalar(QStringLiteral("select data_utilizacao is not null from talvo_ven.layout_exp where id_layout_exp = 31")), "t");
    EXPECT_THROW(SetarDataUtilizacaoLayout(QStringLiteral("Outra_Base"), 31), db::DatabaseError);
}

TEST_F(DatabaseRoutines, CarregaRastreioOrigemSumsReceivedAndProduced)
{
    fixture.exec(QStringLiteral(
        "insert into talvo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida) values (501, '501', 'Costela', 'KG');"
        "insert into talvo_ven.recepcao_produto (id_recepcao_produto, id_ordem_recebimento, data_recepcao) values (61, 900, '2026-12-01 08:30:00');"
        "insert into talvo_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto, sequencial_produto, ignorar_recepcao) values (71, 61, 501, 0), (72, 61, 501, 1);"
        "insert into talvo_pcp.lote_entrada (id_lote_entrada, id_rastreio_origem, id_item_recepcao_produto, id_tabela_pcp, id_item_lote_devolucao, peso) values "
        " (1, 71, 5, null, null, 100), (2, 71, null, 3, null, 30), (3, 71, null, 3, 8, 7), (4, 71, null, null, null, 11), (5, 72, 5, null, null, 50)"));
    TRastreioOrigem rastreio;
    CarregaRastreioOrigem(rastreio, 71);
    EXPECT_EQ(rastreio.idOrdemRecebimento, 900);
    EXPECT_EQ(rastreio.idRastreioOrigem, 71);
    EXPECT_EQ(rastreio.dataRecebimento, QDateTime(QDate(2026, 12, 1), QTime(8, 30)));
    EXPECT_EQ(rastreio.pesoRecepcionado, 100);
    EXPECT_EQ(rastreio.pesoProduzido, 30);
    EXPECT_EQ(rastreio.saldoProduzir, 70);
    EXPECT_EQ(rastreio.unidadeMedida, QStringLiteral("KG"));

    TRastreioOrigem ignorado;
    CarregaRastreioOrigem(ignorado, 72);
    EXPECT_EQ(ignorado.pesoRecepcionado, 0);
    EXPECT_FALSE(ignorado.dataRecebimento.isValid());
    EXPECT_TRUE(ignorado.unidadeMedida.isEmpty());
}

} // namespace
