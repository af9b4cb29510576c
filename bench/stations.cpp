// Twenty stations against one PostgreSQL, as a plant runs them:
//   stations CONNINFO [--stations N] [--seconds S]
// Each station is a talvo-host process of its own (own connection, own
// station name) on a Torfresma line of its own, copied from the demo line
// 102 with its own order of the day and pre-labels. This process plays
// every conveyor (one box per second per station, each a pre-label to
// record) and the label printer, on a measuring thread that takes its
// timestamps where bytes arrive. Afterwards the production log must hold
// exactly one row per box sent.
#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <deque>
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

// One conveyor: connects (again until the station listens), then sends one
// box per second; each reply answers the oldest box still open.
class Esteira : public QObject {
public:
    Esteira(quint16 porta, qint64 primeiraPreEtiqueta, int atrasoMs, QList<double> &tempos)
        : m_porta(porta), m_proxima(primeiraPreEtiqueta), m_atraso(atrasoMs), m_tempos(tempos)
    {
        connect(&m_socket, &QTcpSocket::connected, this, [this] { QTimer::singleShot(m_atraso, this, [this] { m_envio.start(1000); enviar(); }); });
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] { QTimer::singleShot(100, this, [this] { conectar(); }); });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
            const double chegada = bench::agoraMs();
            m_socket.readAll();
            if (!m_abertas.empty()) {
                m_tempos.append(chegada - m_abertas.front());
                m_abertas.pop_front();
            }
        });
        connect(&m_envio, &QTimer::timeout, this, [this] { enviar(); });
        conectar();
    }

    void parar() { m_envio.stop(); }
    int enviadas() const { return m_enviadas; }
    qsizetype abertas() const { return qsizetype(m_abertas.size()); }

private:
    void conectar()
    {
        m_socket.abort();
        m_socket.connectToHost(QHostAddress::LocalHost, m_porta);
    }

    void enviar()
    {
        const QByteArray texto = bench::textoCaixa("101", m_proxima++);
        m_abertas.push_back(bench::agoraMs());
        m_socket.write(texto);
        m_socket.flush();
        ++m_enviadas;
    }

    quint16 m_porta;
    qint64 m_proxima;
    int m_atraso;
    QList<double> &m_tempos;
    QTcpSocket m_socket;
    QTimer m_envio;
    std::deque<double> m_abertas;
    int m_enviadas = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString conninfo = args.value(1);
    int estacoes = 20;
    int segundos = 60;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--stations"))
            estacoes = args.value(++i).toInt();
        else if (args[i] == QLatin1String("--seconds"))
            segundos = args.value(++i).toInt();
    }
    PGconn *controle = bench::conectar(conninfo);

    bench::ThreadMedicao medicao;
    bench::Impressora *impressora = nullptr;
    int etiquetas = 0;
    medicao.executar([&] { impressora = new bench::Impressora([&](double) { ++etiquetas; }); });

    // Lines 201.. copied from line 102, each with its order of the day, its
    // pre-labels and its station's parameters.
    const QList<quint16> portas = portasLivres(estacoes);
    const qint64 base = bench::escalar(controle, QStringLiteral("select coalesce(max(id_pre_etiqueta) + 1, 1) from talvo_pcp.pre_etiqueta "
                                                                "where id_linha_producao between %1 and %2")
                                                     .arg(primeiraLinha).arg(primeiraLinha + estacoes - 1)).toLongLong();
    const qint64 faixa = qint64(segundos) * 2 + 100;
    const QString inicioLog = bench::escalar(controle, QStringLiteral("select coalesce(max(id_producao_automatica), 0) from talvo_pcp.producao_automatica"));
    for (int i = 0; i < estacoes; ++i) {
        const int linha = primeiraLinha + i;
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
                                      .arg(linha)
                                      .arg(portas[i])
                                      .arg(impressora->porta())
                                      .arg(base)
                                      .arg(faixa));
    }

    const QString host = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("talvo-host"));
    QList<QProcess *> processos;
    for (int i = 0; i < estacoes; ++i) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ClientName"), QStringLiteral("ESTACAO-BENCH-%1").arg(primeiraLinha + i));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(host, {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--db"), conninfo,
                        QStringLiteral("--modeless"), QStringLiteral("--line"), QString::number(primeiraLinha + i),
                        QStringLiteral("--start"), QStringLiteral("--unattended")});
        processos.append(p);
    }

    QList<QList<double>> tempos(estacoes);
    QList<Esteira *> esteiras;
    medicao.executar([&] {
        for (int i = 0; i < estacoes; ++i)
            esteiras.append(new Esteira(portas[i], base + (primeiraLinha + i) * faixa, i * 1000 / estacoes, tempos[i]));
    });

    // Server CPU of the stations' sessions over the sending window.
    auto cpuBackends = [&] {
        const QStringList pids = bench::escalar(controle, QStringLiteral(
            "select string_agg(pid::text, ',') from pg_stat_activity where datname = current_database() "
            "and backend_type = 'client backend' and pid <> pg_backend_pid()")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        double total = 0;
        for (const QString &pid : pids)
            total += bench::cpuDeProcessoSegundos(pid.toLongLong());
        return std::make_pair(total, pids.size());
    };
    // The window opens once every station has its session, so no station's
    // start-up is counted as database load.
    QTimer sessoesAbertas;
    QObject::connect(&sessoesAbertas, &QTimer::timeout, &app, [&] {
        if (cpuBackends().second >= estacoes)
            app.quit();
    });
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &app, &QCoreApplication::quit);
    sessoesAbertas.start(200);
    limite.start(60000);
    app.exec();
    sessoesAbertas.stop();
    limite.stop();
    const auto [cpuInicio, sessoes] = cpuBackends();
    const double inicio = bench::agoraMs();
    QTimer::singleShot(segundos * 1000, &app, &QCoreApplication::quit);
    app.exec();
    medicao.executar([&] {
        for (Esteira *e : esteiras)
            e->parar();
    });
    const double janela = (bench::agoraMs() - inicio) / 1000.0;
    const double cpuJanela = cpuBackends().first - cpuInicio;

    // Open boxes are answered within a few seconds; wait for them on events.
    QTimer verificacao;
    QObject::connect(&verificacao, &QTimer::timeout, &app, [&] {
        int abertas = 0;
        medicao.executar([&] {
            for (Esteira *e : esteiras)
                abertas += int(e->abertas());
        });
        if (abertas == 0)
            app.quit();
    });
    verificacao.start(200);
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    app.exec();
    verificacao.stop();

    int enviadas = 0;
    QList<double> todos;
    medicao.executar([&] {
        for (Esteira *e : esteiras) {
            enviadas += e->enviadas();
            delete e;
        }
        delete impressora;
    });
    for (const QList<double> &t : tempos)
        todos += t;
    for (QProcess *p : processos) {
        p->terminate();
        p->waitForFinished(10000);
        delete p;
    }

    const QStringList log = bench::escalar(controle, QStringLiteral(
        "select count(*) || ' ' || count(distinct id_pre_etiqueta) || ' ' || count(*) filter (where mensagem_erro <> 'Gerado Lote Entrada') "
        "from talvo_pcp.producao_automatica where id_producao_automatica > %1 "
        "and id_linha_producao between %2 and %3").arg(inicioLog).arg(primeiraLinha).arg(primeiraLinha + estacoes - 1)).split(QLatin1Char(' '));
    const bench::Resumo r = bench::resumir(todos);
    const QString rotulo = QStringLiteral("stations, %1 stations x %2 s: ").arg(estacoes).arg(segundos);
    bench::linha(rotulo + QStringLiteral("boxes sent / log rows / distinct pre-labels / error rows"),
                 QStringLiteral("%1 / %2 / %3 / %4").arg(enviadas).arg(log.value(0), log.value(1), log.value(2)),
                 QStringLiteral("all equal, 0 errors"));
    bench::linha(rotulo + QStringLiteral("labels at the printer"), QString::number(etiquetas));
    bench::linha(rotulo + QStringLiteral("recorded box, text -> reply p50/p99 (n=%1)").arg(r.n),
                 bench::ms(r.p50) + QStringLiteral(" / ") + bench::ms(r.p99), QStringLiteral("p99 <= 2x single station"));
    const bench::Resumo liquido = bench::semPausaConfirmacao(r);
    bench::linha(rotulo + QStringLiteral("recorded box, text -> reply net of 800 ms pause p50/p99"),
                 bench::ms(liquido.p50) + QStringLiteral(" / ") + bench::ms(liquido.p99));
    bench::linha(rotulo + QStringLiteral("database CPU of the %1 station sessions").arg(sessoes),
                 QString::number(cpuJanela / janela * 100.0, 'f', 1) + QStringLiteral(" % of a core"));
    PQfinish(controle);
    return 0;
}
