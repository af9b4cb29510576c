#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <libpq-fe.h>
#include <unistd.h>

namespace bench {

double agoraMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Resumo resumir(QList<double> valores)
{
    Resumo r;
    r.n = valores.size();
    if (valores.isEmpty())
        return r;
    std::sort(valores.begin(), valores.end());
    auto percentil = [&](double p) { return valores[qMin(qsizetype(p * valores.size()), valores.size() - 1)]; };
    r.p50 = percentil(0.50);
    r.p90 = percentil(0.90);
    r.p99 = percentil(0.99);
    r.max = valores.last();
    return r;
}

Resumo semPausaConfirmacao(Resumo r)
{
    r.p50 -= pausaConfirmacaoMs;
    r.p90 -= pausaConfirmacaoMs;
    r.p99 -= pausaConfirmacaoMs;
    r.max -= pausaConfirmacaoMs;
    return r;
}

void linha(const QString &figura, const QString &valor, const QString &alvo)
{
    std::printf("%s\t%s\t%s\n", qPrintable(figura), qPrintable(valor), qPrintable(alvo.isEmpty() ? QStringLiteral("-") : alvo));
    std::fflush(stdout);
}

QString ms(double valor)
{
    return QString::number(valor, 'f', 1) + QStringLiteral(" ms");
}

PGconn *conectar(const QString &conninfo)
{
    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "bench: %s\n", PQerrorMessage(conn));
        std::exit(1);
    }
    return conn;
}

void executar(PGconn *conn, const QString &sql)
{
    PGresult *r = PQexec(conn, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) {
        std::fprintf(stderr, "bench: %s\n", PQresultErrorMessage(r));
        std::exit(1);
    }
    PQclear(r);
}

QString escalar(PGconn *conn, const QString &sql)
{
    PGresult *r = PQexec(conn, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "bench: %s\n", PQresultErrorMessage(r));
        std::exit(1);
    }
    const QString valor = PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    return valor;
}

void carregarHistorico(PGconn *conn, int linhas)
{
    QFile arquivo(QStringLiteral(TALVO_SOURCE_DIR "/db/history/load_history.sql"));
    if (!arquivo.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench: cannot read %s\n", qPrintable(arquivo.fileName()));
        std::exit(1);
    }
    executar(conn, QStringLiteral("set talvo.history_rows = %1;").arg(linhas) + QString::fromUtf8(arquivo.readAll()));
    // A plant's history was vacuumed and written out long ago. Right after
    // the load the server would spend more CPU on the fresh rows (autovacuum,
    // hint bits, the checkpoint) than on the boxes, and a figure taken then
    // would show the load, not the history.
    for (const char *tabela : {"pre_etiqueta", "lote_entrada", "producao_automatica"})
        executar(conn, QStringLiteral("vacuum (analyze) talvo_pcp.%1").arg(QLatin1String(tabela)));
    executar(conn, QStringLiteral("checkpoint"));
}

void zerarTempoServidor(PGconn *conn)
{
    executar(conn, QStringLiteral("select pg_stat_statements_reset()"));
}

TempoServidor tempoServidor(PGconn *conn)
{
    // The control connection's own statements are left out.
    const QString sql = QStringLiteral(
        "select coalesce(sum(total_exec_time + total_plan_time), 0) || ' ' || coalesce(sum(calls), 0) "
        "|| ' ' || coalesce(sum(total_exec_time), 0) || ' ' || coalesce(sum(total_plan_time), 0) "
        "from pg_stat_statements where dbid = (select oid from pg_database where datname = current_database()) "
        "and query not like '%%pg_stat_statements%%'");
    const QStringList partes = escalar(conn, sql).split(QLatin1Char(' '));
    return {partes.value(0).toDouble(), partes.value(1).toDouble(), partes.value(2).toDouble(), partes.value(3).toDouble()};
}

QStringList instrucoesMaisCaras(PGconn *conn, int quantas)
{
    const QString sql = QStringLiteral(
        "select string_agg(to_char(t, 'FM9990.00') || ' ms/call x' || calls || ': ' || left(regexp_replace(query, '\\s+', ' ', 'g'), 90), E'\\n') "
        "from (select (total_exec_time + total_plan_time) / calls t, calls, query from pg_stat_statements "
        "where dbid = (select oid from pg_database where datname = current_database()) "
        "and query not like '%%pg_stat_statements%%' order by total_exec_time + total_plan_time desc limit %1) s").arg(quantas);
    return escalar(conn, sql).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

double manutencoesAutomaticas(PGconn *conn)
{
    return escalar(conn, QStringLiteral("select coalesce(sum(autovacuum_count + autoanalyze_count), 0) from pg_stat_user_tables")).toDouble();
}

namespace {

// The fields of /proc/<pid>/stat after the command name in parentheses
// (field 3 on is index 0 on); empty when the process is gone.
QList<QByteArray> camposStat(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray texto = stat.readAll();
    return texto.mid(texto.lastIndexOf(')') + 2).split(' ');
}

// utime, stime, cutime and cstime of a process: its own CPU and that of
// the children it has reaped.
double cpuComFilhosSegundos(qint64 pid)
{
    const QList<QByteArray> campos = camposStat(pid);
    double total = 0;
    for (int campo = 11; campo <= 14; ++campo)
        total += campos.value(campo).toDouble();
    return total / double(sysconf(_SC_CLK_TCK));
}

} // namespace

qint64 postmaster(PGconn *conn)
{
    return camposStat(PQbackendPID(conn)).value(1).toLongLong();
}

double cpuServidorSegundos(qint64 postmaster)
{
    double total = cpuComFilhosSegundos(postmaster);
    QFile filhos(QStringLiteral("/proc/%1/task/%1/children").arg(postmaster));
    if (filhos.open(QIODevice::ReadOnly)) {
        for (const QByteArray &filho : filhos.readAll().split(' ')) {
            if (!filho.trimmed().isEmpty())
                total += cpuComFilhosSegundos(filho.trimmed().toLongLong());
        }
    }
    return total;
}

double cpuDeProcessoSegundos(qint64 pid)
{
    // utime and stime.
    const QList<QByteArray> campos = camposStat(pid);
    return (campos.value(11).toDouble() + campos.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

double cpuProcessoSegundos()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double memoriaResidenteMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> campos = statm.readAll().split(' ');
    return campos.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

int descritoresAbertos()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

ThreadMedicao::ThreadMedicao() : m_contexto(new QObject)
{
    m_contexto->moveToThread(&m_thread);
    m_thread.start();
}

ThreadMedicao::~ThreadMedicao()
{
    executar([this] { delete m_contexto; });
    m_thread.quit();
    m_thread.wait();
}

void ThreadMedicao::executar(const std::function<void()> &f)
{
    QMetaObject::invokeMethod(m_contexto, f, Qt::BlockingQueuedConnection);
}

Impressora::Impressora(std::function<void(double)> aoCompletar)
    : m_servidor(new QTcpServer(this)), m_aoCompletar(std::move(aoCompletar))
{
    m_servidor->listen(QHostAddress::LocalHost, 0);
    connect(m_servidor, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *trabalho = m_servidor->nextPendingConnection()) {
            auto resto = std::make_shared<QByteArray>();
            connect(trabalho, &QTcpSocket::readyRead, trabalho, [this, trabalho, resto] {
                const double chegada = agoraMs();
                *resto += trabalho->readAll();
                qsizetype fim;
                while ((fim = resto->indexOf("^XZ")) >= 0) {
                    resto->remove(0, fim + 3);
                    m_aoCompletar(chegada);
                }
            });
            connect(trabalho, &QTcpSocket::disconnected, trabalho, &QObject::deleteLater);
        }
    });
}

quint16 Impressora::porta() const
{
    return m_servidor->serverPort();
}

Esteira::Esteira(quint16 porta, std::function<void(const QByteArray &, double)> aoResponder)
    : m_socket(new QTcpSocket(this)), m_aoResponder(std::move(aoResponder))
{
    connect(m_socket, &QTcpSocket::connected, this, &Esteira::conectada);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        const double chegada = agoraMs();
        m_aoResponder(m_socket->readAll(), chegada);
    });
    m_socket->connectToHost(QHostAddress::LocalHost, porta);
}

double Esteira::enviar(const QByteArray &texto)
{
    const double saida = agoraMs();
    m_socket->write(texto);
    m_socket->flush();
    return saida;
}

QByteArray textoCaixa(const char *produto, qint64 preEtiqueta)
{
    return QByteArray(produto).rightJustified(9, '0') + QByteArray::number(preEtiqueta).rightJustified(10, '0') +
           "R1005%12345g";
}

} // namespace bench
