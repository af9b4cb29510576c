// Stations against one PostgreSQL, as a plant runs them, in rounds of 1, 5
// and 20 stations in one run:
//   stations CONNINFO [--stations 1,5,20] [--seconds S] [--detail DIR]
// Each station is a talvo-host process of its own (own connection, own
// station name) on a Torfresma line of its own, copied from the demo line
// 102 with its own order of the day and pre-labels. This process plays
// every conveyor and the label printer on a measuring thread that takes its
// timestamps where bytes arrive. A conveyor sends its next box as soon as
// the reply to the last one arrives. Afterwards the production log must hold
// exactly one row per box sent.
//
// While a round runs, the stations trace each box's steps (TALVO_STEP_TRACE),
// the server's sessions and locks are sampled every 50 ms and the CPU of
// every station and server process every second; the slowest 5 % of the
// boxes are broken down step by step and matched with what their sessions
// waited on. --detail keeps the trace and the CPU per second and process.
#include "amostras_servidor.h"
#include "bench_support.h"
#include "passos_caixa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <libpq-fe.h>

namespace {

constexpr int primeiraLinha = 201;

// Picks free loopback ports for the stations' servers.
QList<quint16> portasLivres(int n)
{
    QList<QTcpServer *> servidores;
    QList<quint16> portas;
    for (int i = 0; i < n; ++i) {
        auto *s = new QTcpServer;
        s->listen(QHostAddress::LocalHost, 0);
        portas.append(s->serverPort());
        servidores.append(s);
    }
    qDeleteAll(servidores);
    return portas;
}

// One conveyor: connects (again until the station listens, which it does
// once its run has started), sends its first box when told and each next
// one when the reply arrives.
class Esteira : public QObject {
public:
    Esteira(quint16 porta, qint64 primeiraPreEtiqueta, QList<bench::CaixaMedida> &caixas)
        : m_porta(porta), m_proxima(primeiraPreEtiqueta), m_caixas(caixas)
    {
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] {
            if (m_caixas.isEmpty())
                QTimer::singleShot(100, this, [this] { conectar(); });
        });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
            const double chegada = bench::agoraMs();
            m_socket.readAll();
            if (m_aberta) {
                m_caixas.last().respondida = chegada;
                m_aberta = false;
                enviar();
            }
        });
        conectar();
    }

    bool conectada() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void iniciar(int atrasoMs) { QTimer::singleShot(atrasoMs, this, [this] { enviar(); }); }
    void parar() { m_parada = true; }
    bool aberta() const { return m_aberta; }
    int enviadas() const { return int(m_caixas.size()); }

private:
    void conectar()
    {
        m_socket.abort();
        m_socket.connectToHost(QHostAddress::LocalHost, m_porta);
    }

    void enviar()
    {
        if (m_parada)
            return;
        const QByteArray texto = bench::textoCaixa("101", m_proxima++);
        m_caixas.append({bench::agoraMs(), 0});
        m_aberta = true;
        m_socket.write(texto);
        m_socket.flush();
    }

    quint16 m_porta;
    qint64 m_proxima;
    QList<bench::CaixaMedida> &m_caixas;
    QTcpSocket m_socket;
    bool m_aberta = false;
    bool m_parada = false;
};

// Runs the application's loop until pronto() holds or the time is up.
void esperar(QCoreApplication &app, const std::function<bool()> &pronto, int limiteMs)
{
    QTimer verificacao;
    QObject::connect(&verificacao, &QTimer::timeout, &app, [&] {
        if (pronto())
            app.quit();
    });
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &app, &QCoreApplication::quit);
    verificacao.start(100);
    limite.start(limiteMs);
    app.exec();
}

struct Rodada {
    int estacoes = 0;
    bench::Resumo liquido;
};

// Lines 201.. copied from line 102, each with its order of the day, its
// pre-labels and its station's parameters; returns the first pre-label.
qint64 prepararLinhas(PGconn *controle, const QList<quint16> &portas, quint16 portaImpressora, qint64 faixa)
{
    const int estacoes = int(portas.size());
    const qint64 base = bench::escalar(controle, QStringLiteral("select coalesce(max(id_pre_etiqueta) + 1, 1) from talvo_pcp.pre_etiqueta "
                                                                "where id_linha_producao between %1 and %2")
                                                     .arg(primeiraLinha).arg(primeiraLinha + estacoes - 1)).toLongLong();
    for (int i = 0; i < estacoes; ++i) {
        bench::executar(controle, QStringLiteral(
            "insert into talvo_pcp.linha_producao select (jsonb_populate_record(l, jsonb_build_object("
            "  'id_linha_producao', %1, 'descricao', 'LINHA BENCH %1', 'port_automatizacao', %2, 'imprime_etiqueta_erro', 0))).*"
            "  from talvo_pcp.linha_producao l where id_linha_producao = 102 on conflict (id_linha_producao) do update set port_automatizacao = %2;"
            "insert into talvo_pcp.usuario_linha_producao (id_linha_producao, usuario) values (%1, session_user) on conflict do nothing;"
            "insert into talvo_pcp.tabela_pcp select (jsonb_populate_record(t, jsonb_build_object("
            "  'id_tabela_pcp', 92000 + %1, 'id_linha_producao', %1))).* from talvo_pcp.tabela_pcp t where id_tabela_pcp = 9002 on conflict do nothing;"
            "insert into talvo_pcp.item_tabela_pcp select (jsonb_populate_record(i, jsonb_build_object("
            "  'id_item_tabela_pcp', 9200000 + %1, 'id_tabela_pcp', 92000 + %1, 'quantidade_produzir', 100000000))).*"
            "  from talvo_pcp.item_tabela_pcp i where id_item_tabela_pcp = 90021 on conflict do nothing;"
            "insert into talvo_pcp.parametro_balanca select (jsonb_populate_record(p, jsonb_build_object("
            "  'id_parametro_balanca', 1000 + %1, 'estacao', 'ESTACAO-BENCH-%1', 'porta_impressora_1', 'tcp://127.0.0.1:%3'))).*"
            "  from talvo_pcp.parametro_balanca p where estacao = 'ESTACAO-DEMO'"
            "  on conflict (id_parametro_balanca) do update set porta_impressora_1 = excluded.porta_impressora_1;"
            "insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto, codigo_empresa, amostra, data_criacao)"
            "  select %4 + %1 * %5 + n, %1, 1001, 1, 'N', current_date::timestamp from generate_series(0, %5 - 1) n")
                                      .arg(primeiraLinha + i)
                                      .arg(portas[i])
                                      .arg(portaImpressora)
                                      .arg(base)
                                      .arg(faixa));
    }
    return base;
}

// Where the slowest boxes spent their time, step by step against all boxes,
// and what their sessions were doing while they were open.
void relatarLentas(const QString &rotulo, const bench::AnalisePassos &passos, const bench::AmostrasServidor &amostras)
{
    bench::linha(rotulo + QStringLiteral("slowest 5 %: boxes traced / slow / slow from / first box of a run"),
                 QStringLiteral("%1 / %2 / %3 / %4").arg(passos.caixas).arg(passos.lentas).arg(bench::ms(passos.limiteLentas)).arg(passos.primeirasLentas));
    QList<bench::TrechoCaixa> trechos = passos.trechos;
    trechos << passos.imagemDuranteCaixa << passos.gradeDuranteCaixa;
    for (const bench::TrechoCaixa &t : trechos)
        bench::linha(rotulo + QStringLiteral("  ") + t.nome + QStringLiteral(" (slowest mean/max; all mean)"),
                     QStringLiteral("%1 / %2; %3").arg(bench::ms(t.mediaLentas), bench::ms(t.maximoLentas), bench::ms(t.mediaTodas)));

    // What the slow boxes' sessions were doing while the boxes were open,
    // against all samples of the round.
    QMap<QString, int> lentas;
    QMap<QString, int> todas;
    int amostrasLentas = 0;
    for (const auto &a : amostras.amostras()) {
        ++todas[a.estado];
        for (const auto &l : passos.intervalosLentos) {
            if (l.pid == a.pidEstacao && a.quando >= l.inicio && a.quando <= l.fim) {
                ++lentas[a.estado];
                ++amostrasLentas;
                break;
            }
        }
    }
    auto partes = [](const QMap<QString, int> &contagem) {
        int total = 0;
        for (int n : contagem)
            total += n;
        QStringList texto;
        for (auto it = contagem.cbegin(); it != contagem.cend(); ++it)
            texto << QStringLiteral("%1 %2 %").arg(it.key()).arg(100.0 * it.value() / std::max(1, total), 0, 'f', 1);
        return texto.join(QStringLiteral(", "));
    };
    bench::linha(rotulo + QStringLiteral("sessions of the slowest boxes (%1 samples)").arg(amostrasLentas), partes(lentas));
    bench::linha(rotulo + QStringLiteral("sessions, all samples (%1)").arg(amostras.amostras().size()), partes(todas));
    QStringList travas;
    for (auto it = amostras.esperasDeTrava().cbegin(); it != amostras.esperasDeTrava().cend(); ++it)
        travas << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    bench::linha(rotulo + QStringLiteral("lock waits seen (pg_locks not granted)"), travas.isEmpty() ? QStringLiteral("none") : travas.join(QStringLiteral(", ")));
}

Rodada rodar(QCoreApplication &app, const QString &conninfo, PGconn *controle, bench::ThreadMedicao &medicao,
             int estacoes, int segundos, const QString &detalhe)
{
    bench::Impressora *impressora = nullptr;
    int etiquetas = 0;
    medicao.executar([&] { impressora = new bench::Impressora([&](double) { ++etiquetas; }); });

    const QList<quint16> portas = portasLivres(estacoes);
    // At most about two boxes a second per station.
    const qint64 faixa = qint64(segundos) * 3 + 100;
    const qint64 base = prepararLinhas(controle, portas, impressora->porta(), faixa);
    const QString inicioLog = bench::escalar(controle, QStringLiteral("select coalesce(max(id_producao_automatica), 0) from talvo_pcp.producao_automatica"));

    QTemporaryDir pastaRastro;
    const QString rastro = detalhe.isEmpty() ? pastaRastro.filePath(QStringLiteral("steps.tsv"))
                                             : QDir(detalhe).filePath(QStringLiteral("steps-%1.tsv").arg(estacoes));
    QFile::remove(rastro);
    const QString host = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("talvo-host"));
    QList<QProcess *> processos;
    QHash<QString, qint64> estacaoPorSessao;
    for (int i = 0; i < estacoes; ++i) {
        const QString nome = QStringLiteral("ESTACAO-BENCH-%1").arg(primeiraLinha + i);
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ClientName"), nome);
        env.insert(QStringLiteral("PGAPPNAME"), nome);
        env.insert(QStringLiteral("TALVO_STEP_TRACE"), rastro);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(host, {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--db"), conninfo,
                        QStringLiteral("--modeless"), QStringLiteral("--line"), QString::number(primeiraLinha + i),
                        QStringLiteral("--start"), QStringLiteral("--unattended")});
        p->waitForStarted();
        estacaoPorSessao.insert(nome, p->processId());
        processos.append(p);
    }

    // Boxes are sent once every station's run listens for its conveyor, so
    // no station's own start-up is measured; the first boxes are spread over
    // one second.
    QList<QList<bench::CaixaMedida>> caixas(estacoes);
    QList<Esteira *> esteiras;
    medicao.executar([&] {
        for (int i = 0; i < estacoes; ++i)
            esteiras.append(new Esteira(portas[i], base + (primeiraLinha + i) * faixa, caixas[i]));
    });
    const auto todasAsEsteiras = [&](bool (*condicao)(const Esteira &)) {
        bool todas = true;
        medicao.executar([&] {
            for (const Esteira *e : esteiras)
                todas = todas && condicao(*e);
        });
        return todas;
    };
    esperar(app, [&] { return todasAsEsteiras([](const Esteira &e) { return e.conectada(); }); }, 60000);
    bench::AmostrasServidor amostras(controle, estacaoPorSessao);
    medicao.executar([&] {
        for (int i = 0; i < estacoes; ++i)
            esteiras[i]->iniciar(i * 1000 / estacoes);
    });
    const qint64 postmaster = bench::postmaster(controle);
    const double cpuServidorInicio = bench::cpuServidorSegundos(postmaster);
    amostras.iniciar();
    QTimer::singleShot(segundos * 1000, &app, &QCoreApplication::quit);
    app.exec();
    medicao.executar([&] {
        for (Esteira *e : esteiras)
            e->parar();
    });
    // The boxes still open are answered within a few seconds.
    esperar(app, [&] { return todasAsEsteiras([](const Esteira &e) { return !e.aberta(); }); }, 20000);
    amostras.parar();
    const double cpuServidor = bench::cpuServidorSegundos(postmaster) - cpuServidorInicio;

    int enviadas = 0;
    medicao.executar([&] {
        for (Esteira *e : esteiras) {
            enviadas += e->enviadas();
            delete e;
        }
        delete impressora;
    });
    bench::CaixasPorEstacao porEstacao;
    QList<double> respostas;
    for (int i = 0; i < estacoes; ++i) {
        porEstacao.insert(processos[i]->processId(), caixas[i]);
        for (const bench::CaixaMedida &c : caixas[i]) {
            if (c.respondida > 0)
                respostas.append(c.respondida - c.enviada);
        }
    }
    const bench::AnalisePassos passos = bench::analisarPassos(rastro, porEstacao);
    for (QProcess *p : processos) {
        p->terminate();
        p->waitForFinished(10000);
        delete p;
    }

    const QStringList log = bench::escalar(controle, QStringLiteral(
        "select count(*) || ' ' || count(distinct id_pre_etiqueta) || ' ' || count(*) filter (where mensagem_erro <> 'Gerado Lote Entrada') "
        "from talvo_pcp.producao_automatica where id_producao_automatica > %1 "
        "and id_linha_producao between %2 and %3").arg(inicioLog).arg(primeiraLinha).arg(primeiraLinha + estacoes - 1)).split(QLatin1Char(' '));
    const QString rotulo = QStringLiteral("stations, %1 x %2 s: ").arg(estacoes).arg(segundos);
    Rodada r{estacoes, bench::semPausaConfirmacao(bench::resumir(respostas))};
    bench::linha(rotulo + QStringLiteral("boxes sent / log rows / distinct pre-labels / error rows / labels"),
                 QStringLiteral("%1 / %2 / %3 / %4 / %5").arg(enviadas).arg(log.value(0), log.value(1), log.value(2)).arg(etiquetas),
                 QStringLiteral("all equal, 0 errors"));
    bench::linha(rotulo + QStringLiteral("text -> reply net of 800 ms pause p50/p90/p99/max (n=%1)").arg(r.liquido.n),
                 QStringLiteral("%1 / %2 / %3 / %4").arg(bench::ms(r.liquido.p50), bench::ms(r.liquido.p90), bench::ms(r.liquido.p99), bench::ms(r.liquido.max)));
    const double porCaixa = 1000.0 / std::max(1, enviadas);
    const bench::AmostrasServidor::Pico pico = amostras.pico();
    bench::linha(rotulo + QStringLiteral("CPU per box: stations / server"),
                 bench::ms(amostras.cpu(true) * porCaixa) + QStringLiteral(" / ") + bench::ms(amostras.cpu(false) * porCaixa));
    bench::linha(rotulo + QStringLiteral("busiest second, CPU of stations / server / one station"),
                 QStringLiteral("%1 / %2 / %3 cores").arg(pico.estacoes, 0, 'f', 2).arg(pico.servidor, 0, 'f', 2).arg(pico.umaEstacao, 0, 'f', 2),
                 QStringLiteral("%1 cores").arg(QThread::idealThreadCount()));

    // Every process of the cluster, those that came and went included: what
    // a plant sizes its database server by.
    const double cpuServidorPorCaixa = cpuServidor * porCaixa;
    bench::linha(rotulo + QStringLiteral("server CPU per box (/proc, all server processes) / boxes per second per server core"),
                 bench::ms(cpuServidorPorCaixa) + QStringLiteral(" / ") +
                     (cpuServidorPorCaixa > 0 ? QString::number(1000.0 / cpuServidorPorCaixa, 'f', 0) : QStringLiteral("-")));
    relatarLentas(rotulo, passos, amostras);
    if (!detalhe.isEmpty()) {
        QFile cpu(QDir(detalhe).filePath(QStringLiteral("cpu-%1.csv").arg(estacoes)));
        if (cpu.open(QIODevice::WriteOnly | QIODevice::Truncate))
            cpu.write((QStringLiteral("second,kind,pid,cpu_s\n") + amostras.cpuPorSegundo().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString conninfo = args.value(1);
    QList<int> rodadas = {1, 5, 20};
    int segundos = 40;
    QString detalhe;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--stations")) {
            rodadas.clear();
            for (const QString &n : args.value(++i).split(QLatin1Char(',')))
                rodadas.append(n.toInt());
        } else if (args[i] == QLatin1String("--seconds")) {
            segundos = args.value(++i).toInt();
        } else if (args[i] == QLatin1String("--detail")) {
            detalhe = args.value(++i);
            QDir().mkpath(detalhe);
        }
    }
    PGconn *controle = bench::conectar(conninfo);
    bench::ThreadMedicao medicao;
    QList<Rodada> feitas;
    for (int estacoes : rodadas)
        feitas.append(rodar(app, conninfo, controle, medicao, estacoes, segundos, detalhe));

    // The target: many stations no slower than twice one station.
    const auto uma = std::find_if(feitas.cbegin(), feitas.cend(), [](const Rodada &r) { return r.estacoes == 1; });
    if (uma != feitas.cend()) {
        for (const Rodada &r : feitas) {
            if (r.estacoes == 1)
                continue;
            bench::linha(QStringLiteral("stations, %1 against 1: p90 / p99 ratio").arg(r.estacoes),
                         QStringLiteral("%1 / %2").arg(r.liquido.p90 / uma->liquido.p90, 0, 'f', 2).arg(r.liquido.p99 / uma->liquido.p99, 0, 'f', 2),
                         QStringLiteral("<= 2 / <= 2"));
        }
    }
    PQfinish(controle);
    return 0;
}
