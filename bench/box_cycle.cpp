// Time of the box path as a plant sees it, with the Torfresma line 102 of the
// demo plant (see scripts/bench):
//   box_cycle CONNINFO [--boxes N] [--history [ROWS]]
// The conveyor peer and the printer listener live on their own thread and
// take their timestamps where bytes arrive; nothing here sleeps. Refused
// boxes (unknown pre-labels) are timed from text to reply; recorded boxes
// from text to their label's last byte at the printer and from text to the
// reply, which comes after the fixed 800 ms confirmation pause of the label
// generator and is shown net of it. Three boxes of each kind go first
// unmeasured. With --history the history of db/history (default 1,000,000
// boxes) is loaded first. Prints rows of the table of scripts/bench, and
// for the recorded boxes where their time went: the step trace's stretches
// (TALVO_STEP_TRACE, see bench/README.md), the client's time in statements
// and in waits for the connection's mutex, the grid's refresh (statement,
// rows, merge, paint) beside a grid and a label picture fed as the form
// feeds them, the server's execution and planning time and its CPU.
#include "bench_support.h"
#include "db/statement_times.h"
#include "estacao_bench.h"
#include "passos_caixa.h"
#include "tela_estacao.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <libpq-fe.h>
#include <unistd.h>

namespace {

constexpr int aquecimento = 3;

// The client's time in statements: the reading thread (with the label
// generator) and the user-interface thread.
struct TemposCliente {
    db::StatementTimes leitura;
    db::StatementTimes principal;
};

TemposCliente temposCliente()
{
    return {db::statementTimes(false), db::statementTimes(true)};
}

db::StatementTimes menos(const db::StatementTimes &a, const db::StatementTimes &b)
{
    return {a.statements - b.statements, a.lockWaitMs - b.lockWaitMs, a.answerMs - b.answerMs};
}

struct Fase {
    QList<double> resposta;
    QList<double> etiqueta;
    bench::TempoServidor servidor;
    quint64 instrucoes = 0;
    QStringList maisCaras;
    QList<bench::CaixaMedida> caixas;
    TemposCliente cliente;
    bench::TelaEstacao::Medidas tela;
    double cpuServidor = 0;
    double manutencoes = 0;
};

// Sends the boxes one after the other from the measuring thread: the next
// text leaves when the previous box is answered (and, when recorded, its
// label has arrived).
class Roteiro : public QObject {
public:
    Roteiro(bench::EstacaoBench &estacao, bench::TelaEstacao &tela, PGconn *controle, int caixas, QString rastro,
            std::function<void()> aoTerminar)
        : m_estacao(estacao), m_tela(tela), m_controle(controle), m_caixas(caixas), m_rastro(std::move(rastro)),
          m_aoTerminar(std::move(aoTerminar)), m_postmaster(bench::postmaster(controle))
    {
    }

    void iniciar(quint16 porta)
    {
        m_esteira = new bench::Esteira(porta, [this](const QByteArray &, double chegada) { respondida(chegada); });
        connect(m_esteira, &bench::Esteira::conectada, this, [this] { enviar(); });
    }

    void etiquetaCompleta(double chegada)
    {
        if (m_aguardaEtiqueta && m_etiqueta < 0) {
            m_etiqueta = chegada;
            concluirSeCompleta();
        }
    }

    Fase recusadas, gravadas;

private:
    bool gravando() const { return m_enviadas >= aquecimento + m_caixas; }
    int indiceNaFase() const { return (gravando() ? m_enviadas - aquecimento - m_caixas : m_enviadas) - aquecimento; }

    void enviar()
    {
        if (m_enviadas == 2 * (aquecimento + m_caixas)) {
            fecharFase(gravadas);
            m_aoTerminar();
            return;
        }
        if (m_enviadas == aquecimento + m_caixas)
            fecharFase(recusadas);
        if (indiceNaFase() == 0)
            abrirFase();
        m_aguardaEtiqueta = gravando();
        m_etiqueta = m_resposta = -1;
        const qint64 preEtiqueta = gravando() ? m_estacao.primeiraPreEtiqueta() + (m_enviadas - aquecimento - m_caixas)
                                              : 8000000 + m_estacao.primeiraPreEtiqueta() % 1000000 + m_enviadas;
        m_envio = m_esteira->enviar(bench::textoCaixa("101", preEtiqueta));
    }

    void respondida(double chegada)
    {
        if (m_resposta >= 0)
            return;
        m_resposta = chegada;
        concluirSeCompleta();
    }

    void concluirSeCompleta()
    {
        if (m_resposta < 0 || (m_aguardaEtiqueta && m_etiqueta < 0))
            return;
        if (indiceNaFase() >= 0) {
            Fase &fase = gravando() ? gravadas : recusadas;
            fase.resposta.append(m_resposta - m_envio);
            fase.caixas.append({m_envio, m_resposta});
            if (m_aguardaEtiqueta)
                fase.etiqueta.append(m_etiqueta - m_envio);
        }
        ++m_enviadas;
        enviar();
    }

    void abrirFase()
    {
        // The trace keeps the steps of this phase's boxes only.
        QFile::resize(m_rastro, 0);
        QMetaObject::invokeMethod(qApp, [this] { m_tela.zerar(); }, Qt::BlockingQueuedConnection);
        // The control connection's own statements stay out of the server's figures.
        m_manutencoesInicio = bench::manutencoesAutomaticas(m_controle);
        bench::zerarTempoServidor(m_controle);
        m_instrucoesInicio = m_estacao.instrucoes();
        m_clienteInicio = temposCliente();
        m_cpuServidorInicio = bench::cpuServidorSegundos(m_postmaster);
    }

    void fecharFase(Fase &fase)
    {
        fase.cpuServidor = bench::cpuServidorSegundos(m_postmaster) - m_cpuServidorInicio;
        fase.servidor = bench::tempoServidor(m_controle);
        fase.instrucoes = m_estacao.instrucoes() - m_instrucoesInicio;
        const TemposCliente agora = temposCliente();
        fase.cliente = {menos(agora.leitura, m_clienteInicio.leitura), menos(agora.principal, m_clienteInicio.principal)};
        QMetaObject::invokeMethod(qApp, [this, &fase] { fase.tela = m_tela.medidas(); }, Qt::BlockingQueuedConnection);
        fase.maisCaras = bench::instrucoesMaisCaras(m_controle, 3);
        fase.manutencoes = bench::manutencoesAutomaticas(m_controle) - m_manutencoesInicio;
    }

    bench::EstacaoBench &m_estacao;
    bench::TelaEstacao &m_tela;
    PGconn *m_controle;
    int m_caixas;
    QString m_rastro;
    std::function<void()> m_aoTerminar;
    bench::Esteira *m_esteira = nullptr;
    int m_enviadas = 0;
    bool m_aguardaEtiqueta = false;
    double m_envio = 0, m_resposta = -1, m_etiqueta = -1;
    quint64 m_instrucoesInicio = 0;
    TemposCliente m_clienteInicio;
    qint64 m_postmaster;
    double m_cpuServidorInicio = 0;
    double m_manutencoesInicio = 0;
};

void relatarOndeVaiOTempo(const QString &rotulo, const Fase &fase, const QString &rastro)
{
    const double n = qMax<qsizetype>(1, fase.resposta.size());
    const bench::AnalisePassos passos = bench::analisarPassos(rastro, {{qint64(::getpid()), fase.caixas}});
    const QString r = rotulo + QStringLiteral("recorded box, ");
    bench::linha(r + QStringLiteral("boxes whose steps were traced whole"), QString::number(passos.caixas));
    for (const bench::TrechoCaixa &t : passos.trechos)
        bench::linha(r + QStringLiteral("step mean all / slowest 5 %: ") + t.nome,
                     bench::ms(t.mediaTodas) + QStringLiteral(" / ") + bench::ms(t.mediaLentas));
    for (const bench::TrechoCaixa *t : {&passos.imagemDuranteCaixa, &passos.gradeDuranteCaixa})
        bench::linha(r + QStringLiteral("while open, mean all / slowest 5 %: ") + t->nome,
                     bench::ms(t->mediaTodas) + QStringLiteral(" / ") + bench::ms(t->mediaLentas));
    const auto cliente = [&](const QString &quem, const db::StatementTimes &t) {
        bench::linha(r + quem + QStringLiteral(": statements / answer time / mutex wait per box"),
                     QString::number(double(t.statements) / n, 'f', 1) + QStringLiteral(" / ") + bench::ms(t.answerMs / n) +
                         QStringLiteral(" / ") + bench::ms(t.lockWaitMs / n));
    };
    cliente(QStringLiteral("reading thread and label run"), fase.cliente.leitura);
    cliente(QStringLiteral("user-interface thread"), fase.cliente.principal);
    const double refrescos = qMax(1, fase.tela.atualizacoes);
    bench::linha(r + QStringLiteral("grid refreshes per box / rows read per refresh / rows held"),
                 QString::number(fase.tela.atualizacoes / n, 'f', 2) + QStringLiteral(" / ") +
                     QString::number(double(fase.tela.linhasLidas) / refrescos, 'f', 1) + QStringLiteral(" / ") +
                     QString::number(fase.tela.linhasNaGrade));
    bench::linha(r + QStringLiteral("grid merge / paint per refresh"),
                 bench::ms(fase.tela.mesclaMs / refrescos) + QStringLiteral(" / ") + bench::ms(fase.tela.pinturaMs / refrescos));
    bench::linha(r + QStringLiteral("server execution / planning per box"),
                 bench::ms(fase.servidor.execucaoMs / n) + QStringLiteral(" / ") + bench::ms(fase.servidor.planejamentoMs / n));
    const double cpuPorCaixa = fase.cpuServidor * 1000.0 / n;
    bench::linha(r + QStringLiteral("server CPU per box (/proc, all server processes) / boxes per second per server core"),
                 bench::ms(cpuPorCaixa) + QStringLiteral(" / ") + (cpuPorCaixa > 0 ? QString::number(1000.0 / cpuPorCaixa, 'f', 0) : QStringLiteral("-")));
    bench::linha(r + QStringLiteral("autovacuum and autoanalyze runs during the phase"), QString::number(fase.manutencoes, 'f', 0));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The station's steps of each box, read back after the run.
    const QString rastro = QDir::temp().filePath(QStringLiteral("box_cycle-%1.tsv").arg(::getpid()));
    qputenv("TALVO_STEP_TRACE", rastro.toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString conninfo = args.value(1);
    int caixas = 500;
    int historico = 0;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--boxes"))
            caixas = args.value(++i).toInt();
        else if (args[i] == QLatin1String("--history"))
            historico = (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--"))) ? args.value(++i).toInt() : 1000000;
    }
    PGconn *controle = bench::conectar(conninfo);
    if (historico > 0)
        bench::carregarHistorico(controle, historico);
    const QString rotulo = historico > 0 ? QStringLiteral("box_cycle, %1 rows of history: ").arg(historico)
                                         : QStringLiteral("box_cycle, empty history: ");

    Roteiro *roteiro = nullptr;
    bench::Impressora *impressora = nullptr;
    bench::ThreadMedicao medicao;
    medicao.executar([&] { impressora = new bench::Impressora([&](double t) { roteiro->etiquetaCompleta(t); }); });
    double cpuOcioso = 0;
    {
        bench::EstacaoBench estacao(conninfo, controle, impressora->porta(), caixas + aquecimento);
        bench::TelaEstacao tela(estacao.estado());
        medicao.executar([&] {
            roteiro = new Roteiro(estacao, tela, controle, caixas, rastro,
                                  [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });
            roteiro->iniciar(estacao.portaEsteira());
        });
        app.exec();

        // The station stays running with nothing to do.
        const double inicio = bench::cpuProcessoSegundos();
        QTimer::singleShot(10000, &app, &QCoreApplication::quit);
        app.exec();
        cpuOcioso = (bench::cpuProcessoSegundos() - inicio) / 10.0 * 100.0;
    }
    const Fase recusadas = roteiro->recusadas;
    const Fase gravadas = roteiro->gravadas;
    medicao.executar([&] {
        delete roteiro;
        delete impressora;
    });

    const bench::Resumo recusa = bench::resumir(recusadas.resposta);
    const bench::Resumo etiqueta = bench::resumir(gravadas.etiqueta);
    const bench::Resumo resposta = bench::semPausaConfirmacao(bench::resumir(gravadas.resposta));
    bench::linha(rotulo + QStringLiteral("refused box, text -> reply p50/p99 (n=%1)").arg(recusa.n),
                 bench::ms(recusa.p50) + QStringLiteral(" / ") + bench::ms(recusa.p99), QStringLiteral("p99 <= 10 ms"));
    bench::linha(rotulo + QStringLiteral("recorded box, text -> label bytes p50/p99 (n=%1)").arg(etiqueta.n),
                 bench::ms(etiqueta.p50) + QStringLiteral(" / ") + bench::ms(etiqueta.p99), QStringLiteral("p99 <= 25 ms"));
    bench::linha(rotulo + QStringLiteral("recorded box, text -> reply net of 800 ms pause p50/p99"),
                 bench::ms(resposta.p50) + QStringLiteral(" / ") + bench::ms(resposta.p99));
    for (const auto &[nome, fase] : {std::pair{QStringLiteral("refused"), &recusadas}, std::pair{QStringLiteral("recorded"), &gravadas}}) {
        const double n = qMax<qsizetype>(1, fase->resposta.size());
        bench::linha(rotulo + nome + QStringLiteral(" box, statements per box (client) / server time per box"),
                     QString::number(double(fase->instrucoes) / n, 'f', 1) + QStringLiteral(" / ") + bench::ms(fase->servidor.ms / n));
        for (const QString &instrucao : fase->maisCaras)
            bench::linha(rotulo + nome + QStringLiteral(" box, costliest statement"), instrucao);
    }
    relatarOndeVaiOTempo(rotulo, gravadas, rastro);
    QFile::remove(rastro);
    bench::linha(rotulo + QStringLiteral("idle running station, CPU over 10 s"), QString::number(cpuOcioso, 'f', 2) + QStringLiteral(" % of a core"),
                 QStringLiteral("<= 1 %"));
    PQfinish(controle);
    return 0;
}
