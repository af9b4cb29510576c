// The production log journal at its edges: a disk that fills in the middle
// of a line, lines a crash or a hand left unfit, and rows whose commit
// happened although its result never came back.
#include "../planos_sessao.h"
#include "station/form/estado_estacao.h"
#include "station/box/mensagens_erro.h"
#include "station/log/arquivo_estado.h"
#include "station/log/diario_producao.h"
#include "station/log/identidade_caixa.h"
#include "station/log/posse_diario.h"
#include "station/log/separados_diario.h"
#include "station/log/recuperacao_conexao.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/limite_arquivo.h"
#include "support/test_database.h"
#include "support/trava_de_outro_processo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

RegistroProducaoAutomatica registro(const QString &stringPlc, const QDateTime &criacao)
{
    RegistroProducaoAutomatica r;
    r.dataCriacao = criacao;
    r.idLinhaProducao = 102;
    r.idPreEtiqueta = 1020001.0;
    r.stringPlc = stringPlc;
    r.mensagemErro = QStringLiteral("ERROR_9999: Erro geral-teste do diário");
    return r;
}

TEST(DiarioProducao, DiscoCheioNoMeioDaLinhaVoltaALinhaCompletaEAProximaEntraInteira)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // The journal's folder does not exist yet: the first row creates it.
    TDiarioProducao diario(pasta.filePath(QStringLiteral("estado/talvo/producao_automatica.diario")));
    const QDateTime criacao(QDate(2001, 3, 4), QTime(10, 0, 0));
    diario.acrescentar(registro(QStringLiteral("ANTES"), criacao));
    const qint64 tamanho = QFileInfo(diario.caminho()).size();
    ASSERT_GT(tamanho, 0);
    EXPECT_EQ(QFileInfo(QFileInfo(diario.caminho()).absolutePath()).permissions() & QFileDevice::ReadOther,
              QFileDevice::Permissions());

    {
        const testsupport::LimiteArquivo cheio(rlim_t(tamanho + 10));
        try {
            diario.acrescentar(registro(QStringLiteral("PERDIDA"), criacao));
            ADD_FAILURE() << "a row past the disk's room was taken";
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QString::fromLocal8Bit(std::strerror(EFBIG))))
                << e.what();
        }
    }
    // Cut back to the last complete line.
    EXPECT_EQ(QFileInfo(diario.caminho()).size(), tamanho);

    diario.acrescentar(registro(QStringLiteral("DEPOIS"), criacao));
    QStringList separadas;
    QString naoSeparadas;
    const QList<RegistroProducaoAutomatica> lidos = diario.registros(separadas, naoSeparadas);
    EXPECT_TRUE(separadas.isEmpty()) << qPrintable(separadas.join(QLatin1Char('\n')));
    ASSERT_EQ(lidos.size(), 2);
    EXPECT_EQ(lidos[0].stringPlc.toString(), QStringLiteral("ANTES"));
    EXPECT_EQ(lidos[1].stringPlc.toString(), QStringLiteral("DEPOIS"));
}

// A folder kept by the release before per-station journals: its one shared
// journal holds rows of two lines. The first station to look takes them all
// into its own journal, exactly once; a second station finds nothing left.
TEST(DiarioProducao, DiarioAntigoDaPastaETomadoUmaVezPorUmaEstacao)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QDateTime criacao(QDate(2001, 3, 4), QTime(10, 0, 0));
    TDiarioProducao antigo(pasta.filePath(QStringLiteral("producao_automatica.diario")));
    antigo.acrescentar(registro(QStringLiteral("ANTIGO-102"), criacao));
    RegistroProducaoAutomatica outraLinha = registro(QStringLiteral("ANTIGO-103"), criacao);
    outraLinha.idLinhaProducao = 103;
    antigo.acrescentar(outraLinha);

    TDiarioProducao primeira(pasta.filePath(TDiarioProducao::nomeDoArquivo(QStringLiteral("EST-A"), 102)));
    primeira.acrescentar(registro(QStringLiteral("PROPRIA"), criacao));
    TDiarioProducao segunda(pasta.filePath(TDiarioProducao::nomeDoArquivo(QStringLiteral("EST-B"), 103)));

    EXPECT_EQ(primeira.adotarDiarioAntigo(), 2);
    EXPECT_FALSE(QFileInfo::exists(antigo.caminho()));
    EXPECT_EQ(segunda.adotarDiarioAntigo(), 0);
    EXPECT_EQ(primeira.adotarDiarioAntigo(), 0);

    QStringList separadas;
    QString naoSeparadas;
    const QList<RegistroProducaoAutomatica> lidos = primeira.registros(separadas, naoSeparadas);
    EXPECT_TRUE(separadas.isEmpty()) << qPrintable(separadas.join(QLatin1Char('\n')));
    ASSERT_EQ(lidos.size(), 3);
    EXPECT_EQ(lidos[0].stringPlc.toString(), QStringLiteral("PROPRIA"));
    EXPECT_EQ(lidos[1].stringPlc.toString(), QStringLiteral("ANTIGO-102"));
    EXPECT_EQ(lidos[2].stringPlc.toString(), QStringLiteral("ANTIGO-103"));
    EXPECT_EQ(lidos[2].idLinhaProducao, 103);
    EXPECT_EQ(segunda.quantidade(), 0);
    // Every append finds the last line whole: no blank line between rows.
    QFile arquivo(primeira.caminho());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_FALSE(arquivo.readAll().contains("\n\n"));
}

// Walks a plan: whether it reads producao_automatica without an index.
bool varreTabela(const QJsonObject &no)
{
    if (no.value(QLatin1String("Node Type")).toString() == QLatin1String("Seq Scan") &&
        no.value(QLatin1String("Relation Name")).toString() == QLatin1String("producao_automatica"))
        return true;
    for (const QJsonValue &filho : no.value(QLatin1String("Plans")).toArray()) {
        if (varreTabela(filho.toObject()))
            return true;
    }
    return false;
}

class ReposicaoDiario : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        fixture.exec(QStringLiteral("delete from talvo_pcp.producao_automatica where string_plc like 'DIARIO-%'"));
        QObject::connect(&estado, &TEstadoEstacao::monitorLine, [this](const QString &l) { monitor.append(l); });
    }

    int linhasNaTabela(const QString &stringPlc)
    {
        return fixture.scalar(QStringLiteral("select count(*) from talvo_pcp.producao_automatica where string_plc = '%1' "
                                             "and id_linha_producao = 102 and data_criacao = '2001-03-04 10:00:00'")
                                  .arg(stringPlc))
            .toInt();
    }

    int linhasDoMonitor(const QString &trecho) const
    {
        return int(std::count_if(monitor.begin(), monitor.end(), [&](const QString &l) { return l.contains(trecho); }));
    }

    void TearDown() override { fixture.exec(QStringLiteral("drop trigger if exists recusa_teste on talvo_pcp.producao_automatica")); }

    // A trigger that refuses the rows whose box text matches `padrao` with
    // the SQLSTATE `codigo`, as a full server, a cancel or a site's rule
    // would.
    void recusar(const QString &padrao, const QString &codigo)
    {
        fixture.exec(QStringLiteral("create or replace function talvo_pcp.recusa_teste() returns trigger language plpgsql as $$ "
                                    "begin if new.string_plc like '%1' then raise exception 'recusado no teste' using errcode = '%2'; end if; "
                                    "return new; end $$").arg(padrao, codigo));
        fixture.exec(QStringLiteral("drop trigger if exists recusa_teste on talvo_pcp.producao_automatica"));
        fixture.exec(QStringLiteral("create trigger recusa_teste before insert on talvo_pcp.producao_automatica "
                                    "for each row execute function talvo_pcp.recusa_teste()"));
    }

    QString porIdentidade(const QUuid &id)
    {
        return fixture.scalar(QStringLiteral("select count(*) from talvo_pcp.producao_automatica where id_caixa = '%1'")
                                  .arg(id.toString(QUuid::WithoutBraces)));
    }

    TAvisosRecuperacao avisos()
    {
        return {[this](const QString &linha) { estado.Monitoragem(linha); }, [this](const QString &texto) { estado.setStatus(texto); }};
    }

    static DeploymentSettings pastaDeEstado(const QString &pasta)
    {
        DeploymentSettings settings;
        settings.stateFolder = pasta;
        return settings;
    }

    QTemporaryDir pasta;
    testsupport::Connection fixture;
    // The stations' journals are kept in the test's folder.
    BoundDataModule dataModule{pastaDeEstado(pasta.path())};
    TEstadoEstacao estado;
    QStringList monitor;
};

TEST_F(ReposicaoDiario, SeparaOQueNaoCabeENaoRepeteOQueJaEstaNaTabela)
{
    // Rows whose commit went through before the connection died with its
    // result: the journal still holds them.
    fixture.exec(QStringLiteral("insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, data_criacao, string_plc, mensagem_erro) "
                                "select nextval('talvo_pcp.sq_producao_automatica'), 102, '2001-03-04 10:00:00', t, 'ERROR_9999: Erro geral-teste do diário' "
                                "from unnest(array['DIARIO-JA-GRAVADA', 'DIARIO-DUPLA']) t"));
    const QDateTime criacao(QDate(2001, 3, 4), QTime(10, 0, 0, 400)); // the column keeps 10:00:00
    TDiarioProducao diario(pasta.filePath(QStringLiteral("producao_automatica.diario")));
    diario.acrescentar(registro(QStringLiteral("DIARIO-NOVA"), criacao));
    diario.acrescentar(registro(QStringLiteral("DIARIO-JA-GRAVADA"), criacao));
    // The same box refused twice in one second: one of the two is in the table.
    diario.acrescentar(registro(QStringLiteral("DIARIO-DUPLA"), criacao));
    diario.acrescentar(registro(QStringLiteral("DIARIO-DUPLA"), criacao));
    const QByteArray naoCabe =
        R"({"data_criacao":"2001-03-04T10:00:00.400","id_linha_producao":"abc","id_pre_etiqueta":null,"id_lote_entrada":null,"data_producao":null,"string_plc":"DIARIO-TEXTO","mensagem_erro":"x","id_tabela_pcp":null})";
    const QByteArray semFim = R"({"data_criacao":"2001-03-04T10:00:00.400","id_linha_producao":102,"id_pre_etiqueta":null,"id_lote_entrada":null,"data_producao":null,"string_plc":"DIARIO-SEM-FIM","mensagem_erro":"x","id_tabela_pcp":null})";
    {
        QFile arquivo(diario.caminho());
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Append));
        arquivo.write(naoCabe + '\n' + semFim);
    }

    PGconn *host = dataModule.hostConnection();
    testsupport::exec(host, QStringLiteral("set enable_seqscan = off"));
    PlanosDaSessao planos(host);
    std::atomic_bool gravado{false};
    {
        TAvisosRecuperacao avisos{[&](const QString &linha) { estado.Monitoragem(linha); },
                                  [&](const QString &texto) { estado.setStatus(texto); }};
        TRecuperacaoConexao recuperacao(avisos, diario, [&] { gravado = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return gravado.load(); }, 30000));
    }
    testsupport::exec(host, QStringLiteral("set enable_seqscan = on"));
    QTest::qWait(0);

    EXPECT_EQ(linhasNaTabela(QStringLiteral("DIARIO-NOVA")), 1);
    EXPECT_EQ(linhasNaTabela(QStringLiteral("DIARIO-JA-GRAVADA")), 1);
    EXPECT_EQ(linhasNaTabela(QStringLiteral("DIARIO-DUPLA")), 2);
    EXPECT_EQ(fixture.scalar(QStringLiteral("select count(*) from talvo_pcp.producao_automatica where string_plc in ('DIARIO-TEXTO', 'DIARIO-SEM-FIM')")),
              QStringLiteral("0"));
    EXPECT_EQ(diario.quantidade(), 0);

    QFile separado(diario.caminho() + QStringLiteral(".separado"));
    ASSERT_TRUE(separado.open(QIODevice::ReadOnly));
    EXPECT_EQ(separado.readAll(), naoCabe + '\n' + semFim + '\n');

    ASSERT_TRUE(QTest::qWaitFor([&] { return linhasDoMonitor(QStringLiteral("Diário da produção gravado")) == 1; }, 5000))
        << qPrintable(monitor.join(QLatin1Char('\n')));
    EXPECT_EQ(linhasDoMonitor(QStringLiteral("id_linha_producao: \"abc\" não cabe na coluna")), 1);
    EXPECT_EQ(linhasDoMonitor(QStringLiteral("(linha sem fim): ") + QString::fromUtf8(semFim)), 1);
    EXPECT_EQ(linhasDoMonitor(QStringLiteral("já gravado no banco de dados, não repetido")), 2);
    EXPECT_EQ(linhasDoMonitor(QStringLiteral("gravado no banco de dados: 2 registro(s).")), 1);

    // The look-up of a row already written goes through an index.
    int consultas = 0;
    for (const QJsonObject &plano : planos.planos()) {
        if (!plano.value(QLatin1String("Query Text")).toString().contains(QLatin1String("count(*) quantidade")))
            continue;
        ++consultas;
        EXPECT_FALSE(varreTabela(plano.value(QLatin1String("Plan")).toObject()));
    }
    EXPECT_GT(consultas, 0);
}

RegistroProducaoAutomatica comIdentidade(const QString &stringPlc)
{
    RegistroProducaoAutomatica r = registro(stringPlc, QDateTime(QDate(2001, 3, 4), QTime(10, 0, 0)));
    r.idCaixa = novaIdentidadeCaixa();
    return r;
}

TEST_F(ReposicaoDiario, CaixasIguaisSaoDuasEACaixaJaGravadaPelaIdentidadeNaoSeRepete)
{
    // Two stations of one line in one outage journal two boxes with the same
    // text, message and second; a third box's commit landed although its
    // answer was lost, so its row is there already under its identity.
    const RegistroProducaoAutomatica primeira = comIdentidade(QStringLiteral("DIARIO-IGUAL"));
    RegistroProducaoAutomatica segunda = primeira;
    segunda.idCaixa = novaIdentidadeCaixa();
    const RegistroProducaoAutomatica gravada = comIdentidade(QStringLiteral("DIARIO-GRAVADA"));
    fixture.exec(QStringLiteral("insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_lote_entrada, data_criacao, string_plc, mensagem_erro, id_caixa) "
                                "values (nextval('talvo_pcp.sq_producao_automatica'), 102, 987654, '2001-03-04 10:00:00', 'DIARIO-GRAVADA', '%1', '%2')")
                     .arg(mensagens_erro::GeradoLoteEntrada, gravada.idCaixa.toString(QUuid::WithoutBraces)));
    TDiarioProducao diario(pasta.filePath(QStringLiteral("producao_automatica.diario")));
    for (const RegistroProducaoAutomatica &r : {primeira, segunda, gravada})
        diario.acrescentar(r);

    // Twice, as a journal that could not be emptied is offered again.
    for (int vez = 0; vez < 2; ++vez) {
        std::atomic_bool gravado{false};
        TRecuperacaoConexao recuperacao(avisos(), TDiarioProducao(diario.caminho()), [&] { gravado = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return gravado.load(); }, 30000));
        if (vez == 0)
            for (const RegistroProducaoAutomatica &r : {primeira, segunda, gravada})
                diario.acrescentar(r);
    }
    EXPECT_EQ(linhasNaTabela(QStringLiteral("DIARIO-IGUAL")), 2);
    EXPECT_EQ(porIdentidade(primeira.idCaixa), QStringLiteral("1"));
    EXPECT_EQ(porIdentidade(segunda.idCaixa), QStringLiteral("1"));
    // The box recorded although its commit's answer was lost keeps its row
    // and gets the label failure's trace, once, with its lot entry: it is
    // offered for reprint.
    EXPECT_EQ(porIdentidade(gravada.idCaixa), QStringLiteral("1"));
    EXPECT_EQ(fixture.scalar(QStringLiteral("select string_agg(mensagem_erro || '/' || id_lote_entrada, ',' order by id_producao_automatica) "
                                            "from talvo_pcp.producao_automatica where string_plc = 'DIARIO-GRAVADA'")),
              mensagens_erro::GeradoLoteEntrada + QStringLiteral("/987654,") + mensagens_erro::ERROR_9992 + QStringLiteral("/987654"));
    EXPECT_EQ(linhasDoMonitor(QStringLiteral("sem etiqueta: registrado")), 1);
    EXPECT_EQ(diario.quantidade(), 0);
    EXPECT_FALSE(QFileInfo::exists(diario.caminho() + QStringLiteral(".separado")));
}

TEST_F(ReposicaoDiario, FalhasPassageirasDeixamODiarioComoEstaAteACausaPassar)
{
    // A full server, a cancelled statement, a deadlock, a server still
    // read-only during a failover.
    for (const char *codigo : {"53100", "57014", "40P01", "25006"}) {
        SCOPED_TRACE(codigo);
        monitor.clear();
        recusar(QStringLiteral("DIARIO-%"), QString::fromLatin1(codigo));
        TDiarioProducao diario(pasta.filePath(QStringLiteral("passageira-%1.diario").arg(QLatin1String(codigo))));
        const RegistroProducaoAutomatica a = comIdentidade(QStringLiteral("DIARIO-PASSAGEIRA-A"));
        const RegistroProducaoAutomatica b = comIdentidade(QStringLiteral("DIARIO-PASSAGEIRA-B"));
        diario.acrescentar(a);
        diario.acrescentar(b);
        std::atomic_bool gravado{false};
        {
            TRecuperacaoConexao recuperacao(avisos(), diario, [&] { gravado = true; });
            const QString falha = QStringLiteral("mantido para nova tentativa (%1)").arg(QLatin1String(codigo));
            ASSERT_TRUE(QTest::qWaitFor([&] { return linhasDoMonitor(falha) > 0; }, 30000)) << qPrintable(monitor.join(QLatin1Char('\n')));
            EXPECT_EQ(diario.quantidade(), 2);
            EXPECT_TRUE(recuperacao.emRecuperacao());
            EXPECT_EQ(porIdentidade(a.idCaixa), QStringLiteral("0"));
            fixture.exec(QStringLiteral("drop trigger recusa_teste on talvo_pcp.producao_automatica"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return gravado.load(); }, 30000));
            // Said once however often it was tried.
            EXPECT_EQ(linhasDoMonitor(falha), 1);
        }
        EXPECT_EQ(porIdentidade(a.idCaixa), QStringLiteral("1"));
        EXPECT_EQ(porIdentidade(b.idCaixa), QStringLiteral("1"));
        EXPECT_EQ(diario.quantidade(), 0);
        EXPECT_FALSE(QFileInfo::exists(diario.caminho() + QStringLiteral(".separado")));
    }
}

TEST_F(ReposicaoDiario, LinhaRecusadaFicaAParteSozinhaEEGravadaDepoisPelaOpcao)
{
    recusar(QStringLiteral("DIARIO-RECUSADA"), QStringLiteral("23514"));
    qputenv("ClientName", "ESTACAO-SEPARADOS");
    const auto nome = qScopeGuard([] { qunsetenv("ClientName"); });
    TDiarioProducao diario(TDiarioProducao::caminhoDaEstacao(QStringLiteral("ESTACAO-SEPARADOS"), 102));
    const RegistroProducaoAutomatica antes = comIdentidade(QStringLiteral("DIARIO-ANTES"));
    const RegistroProducaoAutomatica recusada = comIdentidade(QStringLiteral("DIARIO-RECUSADA"));
    const RegistroProducaoAutomatica depois = comIdentidade(QStringLiteral("DIARIO-DEPOIS"));
    for (const RegistroProducaoAutomatica &r : {antes, recusada, depois})
        diario.acrescentar(r);
    std::atomic_bool gravado{false};
    {
        TRecuperacaoConexao recuperacao(avisos(), diario, [&] { gravado = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return gravado.load(); }, 30000));
    }
    EXPECT_EQ(porIdentidade(antes.idCaixa), QStringLiteral("1"));
    EXPECT_EQ(porIdentidade(depois.idCaixa), QStringLiteral("1"));
    EXPECT_EQ(porIdentidade(recusada.idCaixa), QStringLiteral("0"));
    EXPECT_EQ(diario.quantidade(), 0);
    EXPECT_EQ(linhasDoMonitor(QStringLiteral("recusado pelo banco de dados, guardado em")), 1);

    // What a supervisor is shown: the row, its file and the server's reason.
    const QStringList diarios = DiariosDaEstacao(QStringLiteral("ESTACAO-SEPARADOS"), std::nullopt);
    ASSERT_EQ(diarios, QStringList{diario.caminho()});
    const QStringList listados = ListarSeparados(diarios);
    ASSERT_EQ(listados.size(), 1);
    EXPECT_TRUE(listados[0].contains(QStringLiteral("recusado no teste"))) << qPrintable(listados[0]);
    EXPECT_TRUE(listados[0].contains(QStringLiteral("DIARIO-RECUSADA"))) << qPrintable(listados[0]);

    // Written again while the cause stands: kept, said so.
    int restantes = 0;
    RegravarSeparados(diario.caminho(), restantes);
    EXPECT_EQ(restantes, 1);
    EXPECT_EQ(ListarSeparados(diarios).size(), 1);

    // Mended: written once, and a second pass writes nothing twice.
    fixture.exec(QStringLiteral("drop trigger recusa_teste on talvo_pcp.producao_automatica"));
    restantes = 0;
    const QString dito = RegravarSeparados(diario.caminho(), restantes);
    EXPECT_EQ(restantes, 0);
    EXPECT_TRUE(dito.contains(QStringLiteral("1 registro(s) gravado(s)"))) << qPrintable(dito);
    EXPECT_EQ(porIdentidade(recusada.idCaixa), QStringLiteral("1"));
    EXPECT_TRUE(ListarSeparados(diarios).isEmpty());
    RegravarSeparados(diario.caminho(), restantes);
    EXPECT_EQ(restantes, 0);
    EXPECT_EQ(porIdentidade(recusada.idCaixa), QStringLiteral("1"));
}

TEST_F(ReposicaoDiario, DiarioQueNaoSeEsvaziaNaoSeguraALinhaNemCresce)
{
    TDiarioProducao diario(pasta.filePath(QStringLiteral("producao_automatica.diario")));
    const RegistroProducaoAutomatica primeira = comIdentidade(QStringLiteral("DIARIO-SO-ACRESCENTA"));
    diario.acrescentar(primeira);
    // An append-only journal: rows are added, never taken away.
    const QByteArray caminho = QFile::encodeName(diario.caminho());
    if (std::system(("chattr +a '" + caminho + "' 2>/dev/null").constData()) != 0)
        GTEST_SKIP() << "chattr +a needs root on a file system that keeps the flag";
    const auto solta = qScopeGuard([&] { (void)std::system(("chattr -a '" + caminho + "'").constData()); });
    std::atomic_int recuperadas{0};
    {
        TRecuperacaoConexao recuperacao(avisos(), diario, [&] { ++recuperadas; });
        const QString naoEsvaziado = QStringLiteral("não esvaziado");
        ASSERT_TRUE(QTest::qWaitFor([&] { return recuperadas.load() == 1; }, 30000));
        EXPECT_EQ(linhasDoMonitor(naoEsvaziado), 1);
        EXPECT_EQ(porIdentidade(primeira.idCaixa), QStringLiteral("1"));
        // The run records live: nothing of the journal waits for the database.
        EXPECT_FALSE(recuperacao.emRecuperacao());

        // A later outage's row joins the journal and is written alone.
        const RegistroProducaoAutomatica segunda = comIdentidade(QStringLiteral("DIARIO-SO-ACRESCENTA"));
        recuperacao.guardar(segunda);
        ASSERT_TRUE(QTest::qWaitFor([&] { return recuperadas.load() == 2; }, 30000));
        EXPECT_EQ(porIdentidade(segunda.idCaixa), QStringLiteral("1"));
        EXPECT_EQ(linhasNaTabela(QStringLiteral("DIARIO-SO-ACRESCENTA")), 2);
        EXPECT_EQ(linhasDoMonitor(naoEsvaziado), 1);
        EXPECT_FALSE(QFileInfo::exists(diario.caminho() + QStringLiteral(".separado")));

        ASSERT_EQ(std::system(("chattr -a '" + caminho + "'").constData()), 0);
        // The line reaches the monitor through the event loop, after the emptying.
        ASSERT_TRUE(QTest::qWaitFor([&] { return linhasDoMonitor(QStringLiteral("Diário da produção esvaziado")) > 0; }, 30000));
        EXPECT_EQ(diario.quantidade(), 0);
    }
    EXPECT_EQ(linhasNaTabela(QStringLiteral("DIARIO-SO-ACRESCENTA")), 2);
    EXPECT_EQ(linhasDoMonitor(QStringLiteral("Diário da produção esvaziado")), 1);
    EXPECT_FALSE(QFileInfo::exists(diario.caminho() + QStringLiteral(".separado")));
}

// A child process runs one journal operation and dies at its step `k`
// (before or after a sync, rename or unlink), as a crash would leave the
// folder. Returns true when the operation ended before reaching step k.
int passoDaQueda = 0;
int passosDados = 0;

void pararNoPasso(const char *)
{
    if (passosDados++ == passoDaQueda)
        ::_exit(0);
}

template <typename Operacao>
bool terminouAntesDoPasso(int k, Operacao operacao)
{
    const pid_t filho = ::fork();
    if (filho == 0) {
        passoDaQueda = k;
        passosDados = 0;
        arquivo_estado::definirPassoDeTeste(pararNoPasso);
        try {
            operacao();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(1);
    }
    int estado = 0;
    EXPECT_EQ(::waitpid(filho, &estado, 0), filho);
    EXPECT_TRUE(WIFEXITED(estado));
    EXPECT_NE(WEXITSTATUS(estado), 2) << "the operation failed at step " << k;
    return WEXITSTATUS(estado) == 1;
}

// A crash at each step of a journal's rewrite (a torn line set aside) and of
// the taking of an old shared journal: the next start writes every row once.
TEST_F(ReposicaoDiario, QuedaEmCadaPassoDeReescritaOuTomadaGravaCadaLinhaUmaVez)
{
    const QByteArray rasgada = R"({"data_criacao":"2001-03-04T10:00:00","id_linha_producao":102,"string_plc":"DIARIO-QUEDA-RASG)";
    const struct {
        const char *nome;
        bool tomada;
    } operacoes[] = {{"reescrita", false}, {"tomada", true}};
    for (const auto &operacao : operacoes) {
        bool terminou = false;
        int passos = 0;
        for (int k = 0; !terminou; ++k) {
            SCOPED_TRACE(std::string(operacao.nome) + " killed at step " + std::to_string(k));
            fixture.exec(QStringLiteral("delete from talvo_pcp.producao_automatica where string_plc like 'DIARIO-QUEDA-%'"));
            QTemporaryDir folder;
            ASSERT_TRUE(folder.isValid());
            TDiarioProducao diario(QDir(folder.path()).filePath(TDiarioProducao::nomeDoArquivo(QStringLiteral("QUEDA"), 102)));
            diario.acrescentar(comIdentidade(QStringLiteral("DIARIO-QUEDA-A")));
            diario.acrescentar(comIdentidade(QStringLiteral("DIARIO-QUEDA-B")));
            if (operacao.tomada) {
                // Rows of the release before identities, in the folder's shared journal.
                TDiarioProducao antigo(QDir(folder.path()).filePath(QStringLiteral("producao_automatica.diario")));
                antigo.acrescentar(registro(QStringLiteral("DIARIO-QUEDA-ANTIGA-1"), QDateTime(QDate(2001, 3, 4), QTime(10, 0, 0))));
                antigo.acrescentar(registro(QStringLiteral("DIARIO-QUEDA-ANTIGA-2"), QDateTime(QDate(2001, 3, 4), QTime(10, 0, 0))));
                terminou = terminouAntesDoPasso(k, [&] { (void)diario.adotarDiarioAntigo(); });
            } else {
                QFile arquivo(diario.caminho());
                ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Append));
                arquivo.write(rasgada);
                arquivo.close();
                terminou = terminouAntesDoPasso(k, [&] {
                    QStringList separadas;
                    QString naoSeparadas;
                    (void)diario.registros(separadas, naoSeparadas);
                });
            }
            passos = k;

            // The next start.
            std::atomic_bool gravado{false};
            {
                TRecuperacaoConexao recuperacao(avisos(), TDiarioProducao(diario.caminho()), [&] { gravado = true; });
                recuperacao.verificarDiario();
                ASSERT_TRUE(QTest::qWaitFor([&] { return gravado.load(); }, 30000)) << qPrintable(monitor.join(QLatin1Char('\n')));
            }
            QStringList esperadas{QStringLiteral("DIARIO-QUEDA-A"), QStringLiteral("DIARIO-QUEDA-B")};
            if (operacao.tomada)
                esperadas << QStringLiteral("DIARIO-QUEDA-ANTIGA-1") << QStringLiteral("DIARIO-QUEDA-ANTIGA-2");
            esperadas.sort();
            EXPECT_EQ(fixture.scalar(QStringLiteral("select string_agg(string_plc || '=' || n, ',' order by string_plc collate \"C\") from "
                                                    "(select string_plc, count(*) n from talvo_pcp.producao_automatica "
                                                    "where string_plc like 'DIARIO-QUEDA-%' group by string_plc) c")),
                      esperadas.join(QStringLiteral("=1,")) + QStringLiteral("=1"))
                << qPrintable(monitor.join(QLatin1Char('\n')));
            EXPECT_EQ(diario.quantidade(), 0);
            EXPECT_FALSE(QFileInfo::exists(diario.caminho() + QStringLiteral(".antigo")));
            EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("producao_automatica.diario"))));
        }
        // Each operation has its syncs, renames and unlinks to die between.
        EXPECT_GE(passos, 6) << operacao.nome;
    }
}

// A full disk with a torn line in the journal: the torn line can be neither
// set aside nor cut out, yet the rows that can be read are written, the
// line is kept, said once, and set aside when there is room again.
TEST_F(ReposicaoDiario, DiscoCheioComLinhaRasgadaGravaOQueSeLeEGuardaORestoParaDepois)
{
    TDiarioProducao diario(pasta.filePath(QStringLiteral("producao_automatica.diario")));
    const RegistroProducaoAutomatica a = comIdentidade(QStringLiteral("DIARIO-CHEIO-A"));
    const RegistroProducaoAutomatica b = comIdentidade(QStringLiteral("DIARIO-CHEIO-B"));
    diario.acrescentar(a);
    diario.acrescentar(b);
    const QByteArray rasgada = R"({"data_criacao":"2001-03-04T10:00:00","string_plc":"DIARIO-CHEIO-RASG)";
    {
        QFile arquivo(diario.caminho());
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Append));
        arquivo.write(rasgada);
    }
    std::atomic_bool gravado{false};
    {
        std::optional<testsupport::LimiteArquivo> cheio(std::in_place, rlim_t(16));
        TRecuperacaoConexao recuperacao(avisos(), diario, [&] { gravado = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return gravado.load(); }, 30000)) << qPrintable(monitor.join(QLatin1Char('\n')));
        EXPECT_EQ(porIdentidade(a.idCaixa), QStringLiteral("1"));
        EXPECT_EQ(porIdentidade(b.idCaixa), QStringLiteral("1"));
        // The run records live meanwhile.
        EXPECT_FALSE(recuperacao.emRecuperacao());
        ASSERT_TRUE(QTest::qWaitFor([&] { return linhasDoMonitor(QStringLiteral("ilegível(is) do diário da produção mantida(s) nele")) > 0; }, 10000));
        // A failed write to ".separado" was cut back: nothing of the line is there.
        EXPECT_EQ(QFileInfo(diario.caminho() + QStringLiteral(".separado")).size(), 0);
        QFile arquivo(diario.caminho());
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        EXPECT_TRUE(arquivo.readAll().endsWith(rasgada));

        cheio.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return diario.quantidade() == 0; }, 30000));
        EXPECT_EQ(linhasDoMonitor(QStringLiteral("ilegível(is) do diário da produção mantida(s) nele")), 1);
    }
    EXPECT_EQ(porIdentidade(a.idCaixa), QStringLiteral("1"));
    EXPECT_EQ(porIdentidade(b.idCaixa), QStringLiteral("1"));
    QFile separado(diario.caminho() + QStringLiteral(".separado"));
    ASSERT_TRUE(separado.open(QIODevice::ReadOnly));
    EXPECT_EQ(separado.readAll(), rasgada + '\n');
}

// A journal that cannot be read (here a link put in its place) is named
// once with its reason, however often the run looks at it.
TEST_F(ReposicaoDiario, DiarioIlegivelEDitoUmaVezComSeuMotivo)
{
    TDiarioProducao diario(pasta.filePath(QStringLiteral("producao_automatica.diario")));
    ASSERT_TRUE(QFile::link(pasta.filePath(QStringLiteral("outro")), diario.caminho()));
    TRecuperacaoConexao recuperacao(avisos(), diario, [] {});
    for (int vez = 0; vez < 3; ++vez)
        EXPECT_FALSE(recuperacao.emRecuperacao());
    const QString motivo = QString::fromLocal8Bit(std::strerror(ELOOP));
    ASSERT_TRUE(QTest::qWaitFor([&] { return linhasDoMonitor(QStringLiteral("diário da produção ilegível")) > 0; }, 5000));
    EXPECT_EQ(linhasDoMonitor(QStringLiteral("diário da produção ilegível")), 1);
    EXPECT_EQ(linhasDoMonitor(motivo), 1) << qPrintable(monitor.join(QLatin1Char('\n')));
}

// A station started on line 102 whose journal of line 103 still holds rows
// (and one of line 104 a crash left half taken): all are written, each with
// its own line, and a line another process runs keeps its journal.
TEST_F(ReposicaoDiario, EstacaoGravaOsDiariosDeTodasAsSuasLinhas)
{
    const auto caminho = [&](int linha) { return pasta.filePath(TDiarioProducao::nomeDoArquivo(QStringLiteral("LINHAS"), linha)); };
    TDiarioProducao propria(caminho(102));
    const RegistroProducaoAutomatica daPropria = comIdentidade(QStringLiteral("DIARIO-LINHAS-102"));
    propria.acrescentar(daPropria);
    TDiarioProducao outra(caminho(103));
    RegistroProducaoAutomatica daOutra = comIdentidade(QStringLiteral("DIARIO-LINHAS-103"));
    daOutra.idLinhaProducao = 103;
    outra.acrescentar(daOutra);
    // Half taken by a run that died: renamed, not yet appended.
    TDiarioProducao meio(caminho(102) + QStringLiteral(".tomado-") + TDiarioProducao::nomeDoArquivo(QStringLiteral("LINHAS"), 104));
    RegistroProducaoAutomatica daMeio = comIdentidade(QStringLiteral("DIARIO-LINHAS-104"));
    daMeio.idLinhaProducao = 104;
    meio.acrescentar(daMeio);
    // Line 105 runs in another process.
    TDiarioProducao ocupada(caminho(105));
    RegistroProducaoAutomatica daOcupada = comIdentidade(QStringLiteral("DIARIO-LINHAS-105"));
    daOcupada.idLinhaProducao = 105;
    ocupada.acrescentar(daOcupada);
    TravaDeOutroProcesso outroProcesso(ocupada.caminho() + QStringLiteral(".trava"));
    ASSERT_TRUE(outroProcesso.tomada);

    std::atomic_bool gravado{false};
    {
        TRecuperacaoConexao recuperacao(avisos(), propria, [&] { gravado = true; });
        recuperacao.verificarDiario();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gravado.load(); }, 30000)) << qPrintable(monitor.join(QLatin1Char('\n')));
    }
    for (const RegistroProducaoAutomatica &r : {daPropria, daOutra, daMeio})
        EXPECT_EQ(fixture.scalar(QStringLiteral("select string_agg(id_linha_producao::text, ',') from talvo_pcp.producao_automatica where id_caixa = '%1'")
                                     .arg(r.idCaixa.toString(QUuid::WithoutBraces))),
                  QString::number(r.idLinhaProducao));
    EXPECT_EQ(porIdentidade(daOcupada.idCaixa), QStringLiteral("0"));
    EXPECT_EQ(ocupada.quantidade(), 1);
    EXPECT_FALSE(QFileInfo::exists(outra.caminho()));
    EXPECT_FALSE(QFileInfo::exists(meio.caminho()));
    EXPECT_EQ(propria.quantidade(), 0);
}

// The journal's lock file replaced while the run holds it, and locked by
// another process: the run writes no row into the journal the other now has.
TEST_F(ReposicaoDiario, PosseTrocadaNaoGravaNoDiarioDoOutroProcesso)
{
    TDiarioProducao diario(pasta.filePath(TDiarioProducao::nomeDoArquivo(QStringLiteral("POSSE"), 102)));
    TPosseDiario posse(diario.caminho());
    TRecuperacaoConexao recuperacao(avisos(), diario, [] {});
    recuperacao.vigiarPosse(posse);

    ASSERT_TRUE(QFile::remove(diario.caminho() + QStringLiteral(".trava")));
    TravaDeOutroProcesso outro(diario.caminho() + QStringLiteral(".trava"));
    ASSERT_TRUE(outro.tomada);
    const RegistroProducaoAutomatica depois = comIdentidade(QStringLiteral("DIARIO-POSSE-DEPOIS"));
    EXPECT_THROW(recuperacao.guardar(depois), DiarioEmUso);
    EXPECT_EQ(diario.quantidade(), 0);
    EXPECT_EQ(porIdentidade(depois.idCaixa), QStringLiteral("0"));
}

} // namespace
