// The database goes away under a running station: the private test cluster
// is restarted and stopped while the Torfresma line 102 of the demo plant
// takes boxes. The host hands over a session working as the application
// role with day-first dates, which must come back with the connection.
#include "../esteira_torfresma.h"
#include "../estacao_teste.h"
#include "station/log/diario_producao.h"
#include "db/connection.h"
#include "db/query.h"
#include "host/deployment_settings.h"
#include "platform/local_clock.h"
#include "station/form/reimpressao_etiquetas.h"
#include "station/box/mensagens_erro.h"
#include "support/limite_arquivo.h"
#include "support/test_cluster.h"
#include "support/test_database.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <libpq-fe.h>
#include <unistd.h>

namespace {

const QString Recusa = QStringLiteral("500: ") + mensagens_erro::ERROR_9999 + QLatin1Char('-');

class QuedaBanco : public EsteiraTorfresma {
protected:
    void SetUp() override
    {
        const QString motivo = testsupport::clusterIndisponivel();
        if (!motivo.isEmpty())
            GTEST_SKIP() << qPrintable(motivo);
        EsteiraTorfresma::SetUp();
        PGconn *host = dataModule->hostConnection();
        PQclear(PQexec(host, "set role talvo_user; set datestyle = 'ISO, DMY'"));
        db::Database &database = dataModule->module().Database1;
        database.close();
        database.bindHandle(host);
    }

    int linhasDoDiario() const
    {
        QFile diario(TDiarioProducao::caminhoDaEstacao(QStringLiteral("ESTACAO-DEMO"), 102));
        if (!diario.open(QIODevice::ReadOnly))
            return 0;
        return int(diario.readAll().count('\n'));
    }

    // Monitor lines of the run that contain `trecho`.
    QStringList monitor(const QString &trecho) const
    {
        QStringList linhas;
        for (const QString &l : m_monitor) {
            if (l.contains(trecho))
                linhas.append(l);
        }
        return linhas;
    }

    // The log row of the box `texto` was made within minutes before the
    // server's clock now: not hours off with the station's clock.
    static void naHoraDoServidor(const QByteArray &texto)
    {
        testsupport::Connection fixture;
        const double segundos = fixture.scalar(QStringLiteral("select extract(epoch from sysdate() - data_criacao) from talvo_pcp.producao_automatica "
                                                              "where string_plc = '%1'")
                                                   .arg(QString::fromLatin1(texto)))
                                    .toDouble();
        EXPECT_GE(segundos, 0);
        EXPECT_LT(segundos, 600);
    }

    void iniciarComMonitor()
    {
        QObject::connect(&estado, &TEstadoEstacao::monitorLine, [this](const QString &l) { m_monitor.append(l); });
        iniciar(pasta.filePath(QStringLiteral("impressora.zpl")));
    }

    // The role and date style of the station's session, "role|style".
    static QString sessao()
    {
        db::Query q;
        q.addLine(QStringLiteral("select current_user || '|' || current_setting('DateStyle') sessao"));
        q.open();
        return q.fieldByName(QStringLiteral("sessao")).asString();
    }

    QStringList m_monitor;
};

TEST_F(QuedaBanco, CaixasAntesDuranteEDepoisTemUmaRespostaEUmaLinhaCadaEmOrdem)
{
    QStringList situacoes;
    QObject::connect(&estado, &TEstadoEstacao::statusChanged, [&](const QString &texto) { situacoes.append(texto); });
    QStringList monitor;
    // Gone with the list: the run still logs while the fixture stops it.
    const QObject escuta;
    QObject::connect(&estado, &TEstadoEstacao::monitorLine, &escuta, [&](const QString &linha) { monitor.append(linha); });
    iniciar(pasta.filePath(QStringLiteral("impressora.zpl")));

    const QByteArray antes = caixa("101", "1020001");
    enviar(antes);
    EXPECT_EQ(aguardarResposta(), QStringLiteral("200: Transação OK"));

    // Restarted while the station waits: the next box meets the dead connection.
    testsupport::reiniciarCluster();
    const QByteArray aposReinicio = caixa("101", "1020003");
    enviar(aposReinicio);
    EXPECT_TRUE(aguardarResposta().startsWith(Recusa));
    // The station reconnects by itself and writes the box's row.
    aguardarLog(2);

    testsupport::pararCluster();
    const QByteArray duranteQueda = caixa("101", "1020005");
    enviar(duranteQueda);
    EXPECT_TRUE(aguardarResposta().startsWith(Recusa));
    // Kept on disk while the database is away.
    EXPECT_EQ(linhasDoDiario(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return situacoes.contains(QStringLiteral("Banco de dados indisponível - Reconectando...")); }, 5000));
    // The grid refresh a box asks for meets the dead connection as well: the
    // technical text goes to the monitor, no error window comes up.
    estado.agendarRegistrosNovos();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::any_of(monitor.begin(), monitor.end(), [](const QString &linha) {
            return linha.contains(QStringLiteral("Registros não atualizados, sem conexão com o banco de dados: "));
        });
    }, 5000));
    testsupport::iniciarCluster();
    aguardarLog(3);
    EXPECT_EQ(linhasDoDiario(), 0);

    const QByteArray depois = caixa("101", "1020007");
    enviar(depois);
    EXPECT_EQ(aguardarResposta(), QStringLiteral("200: Transação OK"));

    const QList<LinhaProducao> linhas = aguardarLog(4);
    ASSERT_EQ(linhas.size(), 4);
    const QByteArray textos[] = {antes, aposReinicio, duranteQueda, depois};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(linhas[i].stringPlc, QString::fromLatin1(textos[i])) << i;
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::GeradoLoteEntrada);
    EXPECT_TRUE(linhas[1].mensagem.startsWith(mensagens_erro::ERROR_9999 + QLatin1Char('-'))) << qPrintable(linhas[1].mensagem);
    EXPECT_TRUE(linhas[2].mensagem.startsWith(mensagens_erro::ERROR_9999 + QLatin1Char('-'))) << qPrintable(linhas[2].mensagem);
    EXPECT_EQ(linhas[3].mensagem, mensagens_erro::GeradoLoteEntrada);
    EXPECT_EQ(sessao(), QStringLiteral("talvo_user|ISO, DMY"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !situacoes.isEmpty() && situacoes.last() == QStringLiteral("ERP Disponível - Aguardando..."); }, 5000));
    EXPECT_TRUE(thread->isRunning());
    EXPECT_FALSE(estado.vErroThread);
    for (const platform::OperatorDialog &d : dialogs.dialogs)
        ADD_FAILURE() << "dialog during the outage: " << qPrintable(d.caption) << ": " << qPrintable(d.text);
}

// A box refused only because the database was out is no final answer: sent
// again once the database is back, it is taken as a new box; sent once
// more, it hears the reply it was given.
TEST_F(QuedaBanco, CaixaRecusadaNaQuedaEhTomadaDeNovoQuandoOBancoVolta)
{
    testsupport::Connection fixture;
    fixture.exec(QStringLiteral("insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, codigo_empresa, amostra, data_criacao) "
                                "values (1020061, 'TOR0061', 102, 1001, 1, 'N', current_date) on conflict do nothing"));
    iniciarComMonitor();
    const QByteArray texto = caixa("101", "1020061");

    testsupport::pararCluster();
    enviar(texto);
    EXPECT_TRUE(aguardarResposta().startsWith(Recusa));
    testsupport::iniciarCluster();
    // The refusal's row, kept while the database was away.
    ASSERT_EQ(aguardarLog(1).size(), 1);

    enviar(texto);
    EXPECT_EQ(aguardarResposta(), QStringLiteral("200: Transação OK"));
    enviar(texto);
    EXPECT_EQ(aguardarResposta(), QStringLiteral("200: Transação OK"));

    const QList<LinhaProducao> linhas = aguardarLog(2);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].mensagem.startsWith(mensagens_erro::ERROR_9999 + QLatin1Char('-'))) << qPrintable(linhas[0].mensagem);
    EXPECT_EQ(linhas[1].mensagem, mensagens_erro::GeradoLoteEntrada);
    EXPECT_EQ(linhas[1].stringPlc, QString::fromLatin1(texto));
    // A connection of its own: the fixture's went down with the cluster.
    testsupport::Connection consulta;
    EXPECT_EQ(consulta.scalar(QStringLiteral("select count(*) from talvo_pcp.producao_automatica where id_pre_etiqueta = 1020061 and id_lote_entrada is not null")),
              QStringLiteral("1"));
    EXPECT_EQ(monitor(QStringLiteral("respondida de novo")).size(), 1);
    EXPECT_TRUE(thread->isRunning());
}

TEST_F(QuedaBanco, DiscoCheioNoMeioDaLinhaPerdeSoAquelaCaixaEAProximaChegaATabela)
{
    iniciarComMonitor();
    testsupport::pararCluster();
    {
        const testsupport::LimiteArquivo cheio(10);
        enviar(caixa("101", "1020003"));
        EXPECT_TRUE(aguardarResposta().startsWith(Recusa));
        // The box's monitor line says its row is lost, and why in words.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !monitor(QStringLiteral("registro da produção perdido")).isEmpty(); }, 5000));
    }
    const QStringList perdido = monitor(QStringLiteral("registro da produção perdido"));
    ASSERT_EQ(perdido.size(), 1);
    EXPECT_TRUE(perdido[0].contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << qPrintable(perdido[0]);
    EXPECT_EQ(QFileInfo(TDiarioProducao::caminhoDaEstacao(QStringLiteral("ESTACAO-DEMO"), 102)).size(), 0);

    // Room again: the next box is kept whole and reaches the table.
    const QByteArray depois = caixa("101", "1020005");
    enviar(depois);
    EXPECT_TRUE(aguardarResposta().startsWith(Recusa));
    EXPECT_EQ(linhasDoDiario(), 1);
    testsupport::iniciarCluster();
    const QList<LinhaProducao> linhas = aguardarLog(1);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].stringPlc, QString::fromLatin1(depois));
    EXPECT_TRUE(QTest::qWaitFor([&] { return linhasDoDiario() == 0; }, 10000));
    EXPECT_FALSE(QFile::exists(TDiarioProducao::caminhoDaEstacao(QStringLiteral("ESTACAO-DEMO"), 102) + QStringLiteral(".separado")));
}

TEST_F(QuedaBanco, CaixaGravadaCujaEtiquetaCaiComAConexaoFicaParaReimprimir)
{
    // The label's data query waits on a lock the test holds, with the box
    // already recorded; the station's connection is cut at that point.
    testsupport::Connection fixture;
    const QString semTrava = QStringLiteral("select p.codigo_produto,");
    const QString comTrava = QStringLiteral("select pg_advisory_xact_lock_shared(4242)::text trava, p.codigo_produto,");
    fixture.exec(QStringLiteral("update talvo_ven.layout_exp set sql = replace(sql, '%1', '%2')").arg(semTrava, comTrava));
    const auto layout = qScopeGuard([&] {
        testsupport::Connection restaura;
        restaura.exec(QStringLiteral("update talvo_ven.layout_exp set sql = replace(sql, '%1', '%2')").arg(comTrava, semTrava));
    });
    testsupport::Connection trava;
    trava.exec(QStringLiteral("select pg_advisory_lock(4242)"));
    iniciarComMonitor();
    // Refused only in the outages of the tests before: recorded here.
    const QByteArray texto = caixa("101", "1020005");
    enviar(texto);
    QString pid;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        pid = fixture.scalar(QStringLiteral("select coalesce(min(pid)::text, '') from pg_locks "
                                            "where locktype = 'advisory' and objid = 4242 and not granted"));
        return !pid.isEmpty();
    }, 30000));
    EXPECT_EQ(fixture.scalar(QStringLiteral("select count(*) from talvo_pcp.lote_entrada le join talvo_pcp.producao_automatica pa "
                                            "on pa.id_lote_entrada = le.id_lote_entrada where pa.string_plc = '%1'")
                                 .arg(QString::fromLatin1(texto))),
              QStringLiteral("1"));
    fixture.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    trava.exec(QStringLiteral("select pg_advisory_unlock(4242)"));

    EXPECT_EQ(aguardarResposta(), QStringLiteral("400: ") + mensagens_erro::ERROR_9992);
    const QList<LinhaProducao> linhas = aguardarLog(2);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].mensagem, mensagens_erro::GeradoLoteEntrada);
    EXPECT_EQ(linhas[1].mensagem, mensagens_erro::ERROR_9992);
    EXPECT_EQ(linhas[1].stringPlc, QString::fromLatin1(texto));
    EXPECT_EQ(linhas[1].preEtiqueta, QStringLiteral("1020005"));
    EXPECT_EQ(linhas[1].loteEntrada, linhas[0].loteEntrada);
    EXPECT_EQ(fixture.scalar(QStringLiteral("select coalesce(id_tabela_pcp::text, '<null>') from talvo_pcp.producao_automatica "
                                            "where mensagem_erro = '%1' and id_lote_entrada = %2")
                                 .arg(mensagens_erro::ERROR_9992, linhas[1].loteEntrada)),
              fixture.scalar(QStringLiteral("select coalesce(id_tabela_pcp::text, '<null>') from talvo_pcp.producao_automatica "
                                            "where mensagem_erro = '%1' and id_lote_entrada = %2")
                                 .arg(mensagens_erro::GeradoLoteEntrada, linhas[0].loteEntrada)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return linhasDoDiario() == 0; }, 10000));
    // Its row went through the journal.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !monitor(QStringLiteral("Diário da produção gravado no banco de dados: 1 registro(s).")).isEmpty(); }, 10000));

    // Among the labels to print again.
    bool oferecida = false;
    for (const EtiquetaComFalha &etiqueta : EtiquetasComFalha(QDate::currentDate(), 102))
        oferecida = oferecida || QString::number(etiqueta.idLoteEntrada) == linhas[1].loteEntrada;
    EXPECT_TRUE(oferecida);
}

TEST_F(QuedaBanco, LinhaGuardadaLevaAHoraDoServidorNaoADaEstacao)
{
    // The station's clock five hours ahead of the server's.
    platform::setLocalClock([] { return QDateTime::currentDateTime().addSecs(5 * 3600); });
    const auto relogio = qScopeGuard([] { platform::setLocalClock(nullptr); });
    QStringList situacoes;
    // Gone with the list: the run still reports while the fixture stops it.
    const QObject escuta;
    QObject::connect(&estado, &TEstadoEstacao::statusChanged, &escuta, [&](const QString &texto) { situacoes.append(texto); });
    iniciarComMonitor();
    // The run has measured the server's clock before it waits for boxes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return situacoes.contains(QStringLiteral("ERP Disponível - Aguardando...")); }, 10000));
    // Then the station's clock is stepped an hour further: nothing moves.
    platform::setLocalClock([] { return QDateTime::currentDateTime().addSecs(6 * 3600); });

    testsupport::pararCluster();
    const QByteArray texto = caixa("101", "1020011");
    enviar(texto);
    EXPECT_TRUE(aguardarResposta().startsWith(Recusa));
    testsupport::iniciarCluster();
    ASSERT_EQ(aguardarLog(1).size(), 1);

    // Written a moment before, on the server's clock: not hours ahead.
    naHoraDoServidor(texto);
}

// The database is out of reach when the run starts (as after a power cut),
// so the server's clock cannot be read: the row kept keeps its moment on
// the station's monotonic clock and reaches the table on the server's time.
TEST_F(QuedaBanco, BancoForaNoInicioLinhaGuardadaChegaNaHoraDoServidor)
{
    platform::setLocalClock([] { return QDateTime::currentDateTime().addSecs(5 * 3600); });
    const auto relogio = qScopeGuard([] { platform::setLocalClock(nullptr); });
    QObject::connect(&estado, &TEstadoEstacao::monitorLine, [this](const QString &l) { m_monitor.append(l); });
    iniciar(pasta.filePath(QStringLiteral("impressora.zpl")), [] { testsupport::pararCluster(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor(QStringLiteral("Hora do servidor não lida: ")).isEmpty(); }, 10000));

    const QByteArray texto = caixa("101", "1020012");
    enviar(texto);
    EXPECT_TRUE(aguardarResposta().startsWith(Recusa));
    EXPECT_EQ(linhasDoDiario(), 1);
    testsupport::iniciarCluster();
    ASSERT_EQ(aguardarLog(1).size(), 1);

    naHoraDoServidor(texto);
    EXPECT_TRUE(monitor(QStringLiteral("com a hora da estação")).isEmpty());
}

// A fresh station: no settings file, nothing created on the machine. Its
// journal goes to the user's state folder, which the station creates.
class QuedaBancoSemConfiguracao : public QuedaBanco {
protected:
    void SetUp() override
    {
        if (::access("/var/lib/talvo", W_OK | X_OK) == 0)
            GTEST_SKIP() << "/var/lib/talvo is this machine's state folder";
        ASSERT_TRUE(pasta.isValid());
        qputenv("TALVO_SETTINGS", pasta.filePath(QStringLiteral("nao-existe/station.ini")).toLocal8Bit());
        qputenv("XDG_STATE_HOME", pasta.filePath(QStringLiteral("estado")).toLocal8Bit());
        qunsetenv("TALVO_STATE_DIR");
        QuedaBanco::SetUp();
    }
    void TearDown() override
    {
        QuedaBanco::TearDown();
        qunsetenv("TALVO_SETTINGS");
        qunsetenv("XDG_STATE_HOME");
    }
    DeploymentSettings configuracao() const override { return DeploymentSettings::load(); }
};

TEST_F(QuedaBancoSemConfiguracao, SobreviveAUmReinicioDoBancoComSeusRegistros)
{
    const QString pastaEstado = pasta.filePath(QStringLiteral("estado/talvo"));
    EXPECT_EQ(TDiarioProducao::caminhoDaEstacao(QStringLiteral("ESTACAO-DEMO"), 102), pastaEstado + QStringLiteral("/producao_automatica-ESTACAO-DEMO-linha102.diario"));
    EXPECT_FALSE(QFileInfo::exists(pastaEstado));
    iniciarComMonitor();
    // Made at the start of the run, before any box.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pastaEstado).isDir(); }, 5000));

    testsupport::pararCluster();
    const QByteArray duranteQueda = caixa("101", "1020003");
    enviar(duranteQueda);
    EXPECT_TRUE(aguardarResposta().startsWith(Recusa));
    EXPECT_EQ(linhasDoDiario(), 1);
    testsupport::iniciarCluster();
    const QList<LinhaProducao> linhas = aguardarLog(1);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].stringPlc, QString::fromLatin1(duranteQueda));
    EXPECT_TRUE(monitor(QStringLiteral("registro da produção perdido")).isEmpty());
}

// A state folder the station cannot create: without its journal's claim the
// station is not started, and says why.
class DiarioIndisponivel : public EsteiraTorfresma {
protected:
    DeploymentSettings configuracao() const override
    {
        QFile arquivo(pasta.filePath(QStringLiteral("arquivo")));
        arquivo.open(QIODevice::WriteOnly);
        DeploymentSettings settings;
        settings.stateFolder = arquivo.fileName() + QStringLiteral("/talvo");
        return settings;
    }
};

TEST_F(DiarioIndisponivel, ODizNoInicioNoMonitorENaBarraDeStatus)
{
    QStringList monitor;
    QStringList situacoes;
    QObject::connect(&estado, &TEstadoEstacao::monitorLine, [&](const QString &l) { monitor.append(l); });
    QObject::connect(&estado, &TEstadoEstacao::statusChanged, [&](const QString &t) { situacoes.append(t); });
    ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estado, 102));
    EXPECT_THROW(thread = new TThreadLeitura(estado), AbortoSilencioso);
    EXPECT_TRUE(estado.vErroThread);
    const QString motivo = QString::fromLocal8Bit(std::strerror(ENOTDIR));
    ASSERT_EQ(dialogs.dialogs.size(), 1);
    EXPECT_TRUE(dialogs.dialogs[0].text.contains(motivo)) << qPrintable(dialogs.dialogs[0].text);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::any_of(situacoes.begin(), situacoes.end(), [&](const QString &t) {
            return t.startsWith(QStringLiteral("Diário da produção indisponível - ")) && t.contains(motivo);
        });
    }, 10000)) << qPrintable(situacoes.join(QLatin1Char('\n')));
    EXPECT_TRUE(std::any_of(monitor.begin(), monitor.end(), [&](const QString &l) {
        return l.contains(QStringLiteral("ERRO: Não foi possível criar a pasta do diário da produção")) && l.contains(motivo);
    })) << qPrintable(monitor.join(QLatin1Char('\n')));
}

TEST_F(QuedaBanco, ServidorQueCaiOuNaoRespondeComAEstacaoOciosaEUmaQuedaEALinhaContinua)
{
    // A short bound, so the frozen server's case need not wait the default.
    db::Connection::setStatementBound(std::chrono::seconds(2));
    const auto limite = qScopeGuard([] { db::Connection::setStatementBound(std::chrono::seconds(DeploymentSettings().databaseStatementBoundS)); });
    const struct {
        const char *caso;
        void (*cair)();
        void (*voltar)();
        const char *durante;
        const char *depois;
    } casos[] = {
        // Killed as by a power cut: the waiting session hears of it only
        // with the next box's first statement.
        {"crash", testsupport::pararClusterImediatamente, testsupport::iniciarCluster, "1020002", "1020004"},
        // Every server process stopped: nothing closes, nothing answers.
        {"frozen", testsupport::congelarCluster, testsupport::descongelarCluster, "1020006", "1020008"},
    };
    iniciarComMonitor();
    int linhasEsperadas = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        c.cair();
        auto volta = qScopeGuard([&c] { c.voltar(); });
        const QByteArray durante = testsupport::textoCaixa("102", c.durante, "05", "18345");
        enviar(durante);
        // Answered while the server is away, and kept on disk.
        EXPECT_TRUE(aguardarResposta().startsWith(Recusa));
        EXPECT_EQ(linhasDoDiario(), 1);
        volta.dismiss();
        c.voltar();
        QList<LinhaProducao> linhas = aguardarLog(++linhasEsperadas);
        ASSERT_EQ(linhas.size(), linhasEsperadas);
        EXPECT_EQ(linhas.last().stringPlc, QString::fromLatin1(durante));
        EXPECT_TRUE(linhas.last().mensagem.startsWith(mensagens_erro::ERROR_9999 + QLatin1Char('-'))) << qPrintable(linhas.last().mensagem);
        EXPECT_TRUE(QTest::qWaitFor([&] { return linhasDoDiario() == 0; }, 30000));

        const QByteArray depois = testsupport::textoCaixa("102", c.depois, "05", "18345");
        enviar(depois);
        EXPECT_EQ(aguardarResposta(), QStringLiteral("200: Transação OK"));
        linhas = aguardarLog(++linhasEsperadas);
        ASSERT_EQ(linhas.size(), linhasEsperadas);
        EXPECT_EQ(linhas.last().stringPlc, QString::fromLatin1(depois));
        EXPECT_EQ(linhas.last().mensagem, mensagens_erro::GeradoLoteEntrada);
        EXPECT_TRUE(thread->isRunning());
        EXPECT_FALSE(estado.vErroThread);
    }
    EXPECT_TRUE(monitor(QStringLiteral("except on E : Exception do")).isEmpty());
    EXPECT_FALSE(monitor(QStringLiteral("O banco de dados não respondeu em 2 s")).isEmpty());
    // Every row carries its own box's identity.
    testsupport::Connection fixture;
    EXPECT_EQ(fixture.scalar(QStringLiteral("select count(distinct id_caixa) from talvo_pcp.producao_automatica where id_pre_etiqueta in (1020002, 1020004, 1020006, 1020008)")),
              QStringLiteral("4"));
}

} // namespace
