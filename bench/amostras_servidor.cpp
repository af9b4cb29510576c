#include "amostras_servidor.h"

#include "bench_support.h"

#include <QSet>
#include <libpq-fe.h>

namespace bench {

namespace {

// Every process of the cluster but the control connection's own.
QList<qint64> processosServidor(PGconn *conn)
{
    QList<qint64> pids;
    for (const QString &pid : escalar(conn, QStringLiteral("select string_agg(pid::text, ',') from pg_stat_activity "
                                                           "where pid <> pg_backend_pid()"))
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts))
        pids.append(pid.toLongLong());
    return pids;
}

} // namespace

AmostrasServidor::AmostrasServidor(PGconn *controle, QHash<QString, qint64> estacaoPorSessao)
    : m_controle(controle), m_estacaoPorSessao(std::move(estacaoPorSessao))
{
    connect(&m_sessoes, &QTimer::timeout, this, &AmostrasServidor::amostrarSessoes);
    connect(&m_cpu, &QTimer::timeout, this, &AmostrasServidor::amostrarCpu);
    m_sessoes.setTimerType(Qt::PreciseTimer);
    m_cpu.setTimerType(Qt::PreciseTimer);
}

void AmostrasServidor::iniciar()
{
    amostrarCpu();
    m_sessoes.start(50);
    m_cpu.start(1000);
}

void AmostrasServidor::parar()
{
    m_sessoes.stop();
    m_cpu.stop();
    amostrarCpu();
}

void AmostrasServidor::amostrarSessoes()
{
    const double quando = agoraMs();
    PGresult *r = PQexec(m_controle,
                         "select application_name, state, coalesce(wait_event_type || '/' || wait_event, '') "
                         "from pg_stat_activity where application_name like 'ESTACAO-BENCH-%'");
    for (int i = 0; i < PQntuples(r); ++i) {
        const QString estado = QString::fromUtf8(PQgetvalue(r, i, 1));
        const QString espera = QString::fromUtf8(PQgetvalue(r, i, 2));
        m_amostras.append({quando, m_estacaoPorSessao.value(QString::fromUtf8(PQgetvalue(r, i, 0))),
                           espera.isEmpty() || estado.startsWith(QLatin1String("idle")) ? estado : estado + QStringLiteral(": ") + espera});
    }
    PQclear(r);
    r = PQexec(m_controle, "select l.locktype || ' ' || coalesce(l.relation::regclass::text, l.mode) from pg_locks l "
                           "join pg_stat_activity a using (pid) where not l.granted and a.application_name like 'ESTACAO-BENCH-%'");
    for (int i = 0; i < PQntuples(r); ++i)
        ++m_travas[QString::fromUtf8(PQgetvalue(r, i, 0))];
    PQclear(r);
}

void AmostrasServidor::amostrarCpu()
{
    QSet<qint64> estacoes(m_estacaoPorSessao.cbegin(), m_estacaoPorSessao.cend());
    QList<qint64> pids(estacoes.cbegin(), estacoes.cend());
    pids += processosServidor(m_controle);
    for (qint64 pid : pids) {
        const double cpu = cpuDeProcessoSegundos(pid);
        const auto anterior = m_ultimaCpu.constFind(pid);
        if (anterior != m_ultimaCpu.cend())
            m_segundos.append({m_segundo, estacoes.contains(pid), pid, cpu - *anterior});
        m_ultimaCpu[pid] = cpu;
    }
    ++m_segundo;
}

double AmostrasServidor::cpu(bool estacoes) const
{
    double total = 0;
    for (const Segundo &s : m_segundos)
        total += s.estacao == estacoes ? s.cpu : 0;
    return total;
}

AmostrasServidor::Pico AmostrasServidor::pico() const
{
    QHash<int, Pico> porSegundo;
    Pico maior;
    for (const Segundo &s : m_segundos) {
        Pico &p = porSegundo[s.segundo];
        (s.estacao ? p.estacoes : p.servidor) += s.cpu;
        if (s.estacao)
            maior.umaEstacao = std::max(maior.umaEstacao, s.cpu);
    }
    for (const Pico &p : porSegundo) {
        maior.estacoes = std::max(maior.estacoes, p.estacoes);
        maior.servidor = std::max(maior.servidor, p.servidor);
    }
    return maior;
}

QStringList AmostrasServidor::cpuPorSegundo() const
{
    QStringList linhas;
    for (const Segundo &s : m_segundos)
        linhas.append(QStringLiteral("%1,%2,%3,%4").arg(s.segundo).arg(s.estacao ? "station" : "server").arg(s.pid).arg(s.cpu, 0, 'f', 3));
    return linhas;
}

} // namespace bench
