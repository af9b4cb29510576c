// Several stations on one computer under one account, as on an application
// server: ESTACAO-A and ESTACAO-C on the Torfresma line 102 and ESTACAO-B on
// the WR Automação line 103 of the demo plant, one process, one state
// folder, the test in each conveyor's place. Each keeps and writes back only
// its own journal; a journal another station left in the folder stays as it
// is; a station already running in another process is refused.
#include "fixture_queda.h"
#include "station/form/estado_estacao.h"
#include "station/links/execucao_vinculo.h"
#include "station/box/mensagens_erro.h"
#include "station/links/vinculo_servidor_esteira.h"
#include "station/log/diario_producao.h"
#include "station/thread_leitura.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/log_producao.h"
#include "support/test_cluster.h"
#include "support/test_database.h"
#include "support/trava_de_outro_processo.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

const QString Recusa = QStringLiteral("500: ") + mensagens_erro::ERROR_9999 + QLatin1Char('-');

struct Estacao {
    QString nome;
    int linha;
    TEstadoEstacao estado;
    TThreadLeitura *thread = nullptr;
    std::unique_ptr<QTcpSocket> esteira;
    QStringList monitor;

    QString caminhoDiario() const { return TDiarioProducao::caminhoDaEstacao(nome, linha); }
};

class EstacoesNoMesmoComputador : public FixtureQueda {
protected:
    void SetUp() override
    {
        FixtureQueda::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        testsupport::Connection fixture;
        fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set port_automatizacao = 0 where id_linha_producao in (102, 103)"));
    }

    void TearDown() override
    {
        for (const std::unique_ptr<Estacao> &e : estacoes) {
            if (!e->thread)
                continue;
            e->thread->pedirParada();
            EXPECT_TRUE(QTest::qWaitFor([&] { return e->thread->isFinished(); }, 30000));
            QCoreApplication::processEvents();
            delete e->thread;
            e->thread = nullptr;
        }
    }

    // The station's settings, a copy of the demo station's.
    void configurarEstacao(const QString &nome)
    {
        testsupport::Connection fixture;
        fixture.exec(QStringLiteral(
            "insert into talvo_pcp.parametro_balanca select (jsonb_populate_record(null::talvo_pcp.parametro_balanca, "
            "to_jsonb(p) || jsonb_build_object('id_parametro_balanca', (select max(id_parametro_balanca) + 1 from talvo_pcp.parametro_balanca), "
            "'estacao', '%1', 'porta_impressora_1', '%2'))).* from talvo_pcp.parametro_balanca p where estacao = 'ESTACAO-DEMO' "
            "on conflict (codigo_empresa, estacao) do update set porta_impressora_1 = excluded.porta_impressora_1")
                         .arg(nome, pasta.filePath(nome + QStringLiteral(".zpl"))));
    }

    Estacao &abrir(const QString &nome, int linha)
    {
        auto estacao = std::make_unique<Estacao>();
        estacao->nome = nome;
        estacao->linha = linha;
        configurarEstacao(nome);
        estacao->estado.estacao = nome;
        estacao->estado.dataProducao = QDate::currentDate();
        estacao->estado.AbrirLinhas();
        EXPECT_TRUE(estacao->estado.AbrirConfiguracaoDaLinha(linha));
        Estacao *e = estacao.get();
        QObject::connect(&e->estado, &TEstadoEstacao::monitorLine, [e](const QString &l) { e->monitor.append(l); });
        estacoes.push_back(std::move(estacao));
        return *e;
    }

    void iniciar(Estacao &e)
    {
        e.thread = new TThreadLeitura(e.estado);
        e.thread->LimparVariaveis();
        e.thread->parametros.utiliza_rendimento = 0;
        e.thread->start();
        auto *servidor = qobject_cast<TVinculoServidorEsteira *>(e.thread->vinculo());
        ASSERT_TRUE(servidor);
        e.esteira = std::make_unique<QTcpSocket>();
        e.esteira->connectToHost(QHostAddress::LocalHost, servidor->portaEscuta());
        ASSERT_TRUE(e.esteira->waitForConnected(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !servidor->findChildren<QTcpSocket *>().isEmpty(); }, 5000));
    }

    static QString resposta(Estacao &e)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return e.esteira->bytesAvailable() > 0; }, 30000)) << "no reply";
        return QString::fromLatin1(e.esteira->readAll());
    }

    DialogRecorder dialogs;
    std::vector<std::unique_ptr<Estacao>> estacoes;
};

TEST_F(EstacoesNoMesmoComputador, NaQuedaDoBancoCadaEstacaoGuardaEGravaSoOSeu)
{
    // Left by a station that is not running now.
    TDiarioProducao alheio(pasta.filePath(TDiarioProducao::nomeDoArquivo(QStringLiteral("ESTACAO-OUTRA"), 102)));
    RegistroProducaoAutomatica deOutra;
    deOutra.dataCriacao = QDateTime::currentDateTime();
    deOutra.idLinhaProducao = 102;
    deOutra.stringPlc = QStringLiteral("CAIXA-DE-OUTRA-ESTACAO");
    deOutra.mensagemErro = mensagens_erro::ERROR_9999;
    alheio.acrescentar(deOutra);

    Estacao *todas[] = {&abrir(QStringLiteral("ESTACAO-A"), 102), &abrir(QStringLiteral("ESTACAO-B"), 103),
                        &abrir(QStringLiteral("ESTACAO-C"), 102)};
    for (Estacao *e : todas)
        ASSERT_NO_FATAL_FAILURE(iniciar(*e));

    testsupport::pararCluster();
    constexpr int porEstacao = 3;
    QHash<QString, Estacao *> doTexto;
    for (int i = 0; i < porEstacao; ++i) {
        for (int n = 0; n < 3; ++n) {
            Estacao &e = *todas[n];
            const QByteArray texto =
                testsupport::textoCaixa("101", QByteArray::number(e.linha * 10000 + 100 * n + i + 1).constData(), "05", "12345");
            doTexto.insert(QString::fromLatin1(texto), &e);
            e.esteira->write(texto);
            e.esteira->flush();
            EXPECT_TRUE(resposta(e).startsWith(Recusa));
        }
    }
    for (Estacao *e : todas)
        EXPECT_EQ(TDiarioProducao(e->caminhoDiario()).quantidade(), porEstacao) << qPrintable(e->nome);

    testsupport::iniciarCluster();
    for (Estacao *e : todas)
        EXPECT_TRUE(QTest::qWaitFor([&] { return TDiarioProducao(e->caminhoDiario()).quantidade() == 0; }, 60000))
            << qPrintable(e->nome);

    // Every box once, on its station's line; nothing of the other station.
    const QList<testsupport::LinhaProducao> linhas = registro.linhas();
    EXPECT_EQ(linhas.size(), 3 * porEstacao);
    QHash<QString, int> vezes;
    for (const testsupport::LinhaProducao &l : linhas) {
        ++vezes[l.stringPlc];
        const Estacao *e = doTexto.value(l.stringPlc);
        ASSERT_TRUE(e) << "row of no box of the test: " << qPrintable(l.stringPlc);
        EXPECT_EQ(l.linha, QString::number(e->linha)) << qPrintable(l.stringPlc);
        EXPECT_TRUE(l.mensagem.startsWith(mensagens_erro::ERROR_9999 + QLatin1Char('-'))) << qPrintable(l.mensagem);
    }
    for (auto it = vezes.cbegin(); it != vezes.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << qPrintable(it.key());
    EXPECT_EQ(alheio.quantidade(), 1);
    for (Estacao *e : todas) {
        const QString gravado = QStringLiteral("Diário da produção gravado no banco de dados: %1 registro(s).").arg(porEstacao);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !e->monitor.filter(gravado).isEmpty(); }, 5000)) << qPrintable(e->monitor.join('\n'));
        EXPECT_EQ(e->monitor.filter(QStringLiteral("Diário da produção gravado")).size(), 1) << qPrintable(e->nome);
    }
}

TEST_F(EstacoesNoMesmoComputador, EstacaoJaIniciadaEmOutroProcessoERecusada)
{
    Estacao &estacao = abrir(QStringLiteral("ESTACAO-A"), 102);
    TravaDeOutroProcesso outroProcesso(estacao.caminhoDiario() + QStringLiteral(".trava"));
    ASSERT_TRUE(outroProcesso.tomada);
    QStringList situacoes;
    // Gone with the list: the runs still report while the fixture stops them.
    const QObject escuta;
    QObject::connect(&estacao.estado, &TEstadoEstacao::statusChanged, &escuta, [&](const QString &t) { situacoes.append(t); });
    EXPECT_THROW(estacao.thread = new TThreadLeitura(estacao.estado), AbortoSilencioso);
    EXPECT_TRUE(estacao.estado.vErroThread);
    const QString aviso = QStringLiteral("A estação ESTACAO-A já está iniciada neste computador na linha 102.");
    ASSERT_EQ(dialogs.dialogs.size(), 1);
    EXPECT_EQ(dialogs.dialogs[0].text, aviso);
    EXPECT_TRUE(QTest::qWaitFor([&] { return situacoes.contains(aviso) && !estacao.monitor.filter(aviso).isEmpty(); }, 5000))
        << qPrintable(situacoes.join('\n')) << qPrintable(estacao.monitor.join('\n'));

    // The same station on another line, and another station on this line, start.
    Estacao &outraLinha = abrir(QStringLiteral("ESTACAO-A"), 103);
    ASSERT_NO_FATAL_FAILURE(iniciar(outraLinha));
    Estacao &outraEstacao = abrir(QStringLiteral("ESTACAO-C"), 102);
    ASSERT_NO_FATAL_FAILURE(iniciar(outraEstacao));

    // Once the other process has ended, the station starts and takes boxes
    // (a pre-label of no box, so no other test's box is taken).
    outroProcesso.soltar();
    ASSERT_NO_FATAL_FAILURE(iniciar(estacao));
    estacao.esteira->write(testsupport::textoCaixa("101", "1029999", "05", "12345"));
    estacao.esteira->flush();
    EXPECT_FALSE(resposta(estacao).isEmpty());
    // A run of this process that follows one still ending starts as well.
    Estacao &seguinte = abrir(QStringLiteral("ESTACAO-A"), 102);
    estacao.thread->pedirParada();
    ASSERT_NO_FATAL_FAILURE(iniciar(seguinte));
}

// A claim that cannot be taken for another reason (its lock file a link or
// a FIFO someone left in the folder) refuses the start with that reason.
TEST_F(EstacoesNoMesmoComputador, EstacaoSemPosseDoDiarioNaoEIniciada)
{
    const struct {
        const char *caso;
        int linha;
        int erro;
    } casos[] = {{"link", 102, ELOOP}, {"fifo", 103, EINVAL}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        Estacao &estacao = abrir(QStringLiteral("ESTACAO-A"), c.linha);
        const QString trava = estacao.caminhoDiario() + QStringLiteral(".trava");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(trava).absolutePath()));
        QFile::remove(trava);
        if (c.erro == ELOOP)
            ASSERT_TRUE(QFile::link(estacao.caminhoDiario() + QStringLiteral(".alheio"), trava));
        else
            ASSERT_EQ(::mkfifo(QFile::encodeName(trava).constData(), 0600), 0);
        dialogs.dialogs.clear();
        EXPECT_THROW(estacao.thread = new TThreadLeitura(estacao.estado), AbortoSilencioso);
        EXPECT_TRUE(estacao.estado.vErroThread);
        const QString motivo = QString::fromLocal8Bit(std::strerror(c.erro));
        ASSERT_EQ(dialogs.dialogs.size(), 1);
        EXPECT_TRUE(dialogs.dialogs[0].text.startsWith(QStringLiteral("Diário da produção indisponível - "))) << qPrintable(dialogs.dialogs[0].text);
        EXPECT_TRUE(dialogs.dialogs[0].text.contains(motivo)) << qPrintable(dialogs.dialogs[0].text);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !estacao.monitor.filter(QStringLiteral("não é iniciada sem a posse do seu diário")).isEmpty(); }, 5000))
            << qPrintable(estacao.monitor.join('\n'));
        EXPECT_FALSE(QFileInfo::exists(estacao.caminhoDiario() + QStringLiteral(".alheio")));
        QFile::remove(trava);
    }
}

} // namespace
