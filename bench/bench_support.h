#pragma once

// Instruments shared by the box benchmarks: a monotonic clock shared by
// threads, a conveyor peer and a printer listener that live on their own
// thread and take their timestamps where bytes arrive, figures of the
// server (pg_stat_statements) and of the process, and the table rows that
// scripts/bench prints.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
typedef struct pg_conn PGconn;

namespace bench {

// Milliseconds on the steady clock; comparable across threads.
double agoraMs();

struct Resumo {
    qsizetype n = 0;
    double p50 = 0;
    double p90 = 0;
    double p99 = 0;
    double max = 0;
};
Resumo resumir(QList<double> valores);
// The label generator's fixed confirmation pause, which every recorded box
// waits before its reply.
constexpr double pausaConfirmacaoMs = 800;
// Reply times of recorded boxes net of that pause.
Resumo semPausaConfirmacao(Resumo r);

// One row of the table: figure, value as measured, target.
void linha(const QString &figura, const QString &valor, const QString &alvo = QString());
QString ms(double valor);

// A control connection; exits the process with the reason when it fails.
PGconn *conectar(const QString &conninfo);
// Runs statements on a control connection; exits the process with the
// server's message on failure.
void executar(PGconn *conn, const QString &sql);
QString escalar(PGconn *conn, const QString &sql);
// Loads db/history with the given number of boxes, then vacuums and
// checkpoints it as a plant's old history would be.
void carregarHistorico(PGconn *conn, int linhas);

// Server time and calls of every statement of the database since the last
// reset (pg_stat_statements: execution and planning).
struct TempoServidor {
    double ms = 0;
    double chamadas = 0;
    double execucaoMs = 0;
    double planejamentoMs = 0;
};
void zerarTempoServidor(PGconn *conn);
TempoServidor tempoServidor(PGconn *conn);
// The statements that took most server time since the last reset.
QStringList instrucoesMaisCaras(PGconn *conn, int quantas);

// Autovacuum and autoanalyze runs on the database's tables so far.
double manutencoesAutomaticas(PGconn *conn);
// The cluster's postmaster, parent of the connection's server process.
qint64 postmaster(PGconn *conn);
// CPU seconds of the whole cluster (the postmaster, every process it runs
// and every one it has reaped), from /proc; the difference of two readings
// is the server's CPU between them.
double cpuServidorSegundos(qint64 postmaster);

// Process figures from /proc.
double cpuProcessoSegundos();
double cpuDeProcessoSegundos(qint64 pid);
double memoriaResidenteMb();
int descritoresAbertos();

// A thread with its own event loop where peers and listeners live, so the
// station's user-interface thread and the measuring side never wait on
// each other.
class ThreadMedicao {
public:
    ThreadMedicao();
    ~ThreadMedicao();
    QThread *thread() { return &m_thread; }
    // Runs f on the measuring thread and waits for it.
    void executar(const std::function<void()> &f);

private:
    QThread m_thread;
    QObject *m_contexto;
};

// A raw label printer on a loopback port: calls aoCompletar with the arrival
// time of each label's last byte ("^XZ"). Lives on the measuring thread.
class Impressora : public QObject {
    Q_OBJECT
public:
    explicit Impressora(std::function<void(double)> aoCompletar);
    quint16 porta() const;

private:
    QTcpServer *m_servidor;
    std::function<void(double)> m_aoCompletar;
};

// The conveyor's side of a Torfresma link: connects to the station's server
// and calls aoResponder with each reply and its arrival time. Lives on the
// measuring thread.
class Esteira : public QObject {
    Q_OBJECT
public:
    Esteira(quint16 porta, std::function<void(const QByteArray &, double)> aoResponder);
    // Sends a box text and returns the time it left.
    double enviar(const QByteArray &texto);

signals:
    void conectada();

private:
    QTcpSocket *m_socket;
    std::function<void(const QByteArray &, double)> m_aoResponder;
};

// The text of a Torfresma box of product code and pre-label.
QByteArray textoCaixa(const char *produto, qint64 preEtiqueta);

} // namespace bench
