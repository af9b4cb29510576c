#pragma once

#include "station/log/diario_producao.h"
#include "station/log/posse_diario.h"
#include "station/log/relogio_servidor.h"

#include <QDateTime>
#include <QString>
#include <condition_variable>
#include <exception>
#include <functional>
#include <thread>

// Where the recovery tells the operator how it goes: the form's monitor
// log and status line (both callable from any thread).
struct TAvisosRecuperacao {
    std::function<void(const QString &)> Monitoragem;
    std::function<void(const QString &)> setStatus;
};

// Keeps a run going when the station's database connection breaks: while
// it is out, boxes are refused without the database and their log rows kept
// in the journal; meanwhile a worker of the run resets the connection with
// growing pauses and, once it is back, writes the journal in order. The run
// handles boxes normally again only when the journal is empty, so the log
// keeps the boxes' order.
class TRecuperacaoConexao {
public:
    // recuperada runs on the worker once the connection is back and the
    // journal written (the run's waiting status and grid refresh).
    TRecuperacaoConexao(TAvisosRecuperacao avisos, TDiarioProducao diario, std::function<void()> recuperada,
                        QString banco = QStringLiteral("Data_Base"));
    ~TRecuperacaoConexao();

    TRecuperacaoConexao(const TRecuperacaoConexao &) = delete;
    TRecuperacaoConexao &operator=(const TRecuperacaoConexao &) = delete;

    // From a lost connection until it is back and the journal is written;
    // also while rows of an earlier run wait in the journal.
    bool emRecuperacao();
    // The failure the boxes are refused with meanwhile.
    QString falha() const;
    // Takes a failure of the turn: true when the database is gone or cannot
    // take the box now (a passing failure by its SQLSTATE, or a broken
    // connection; the recovery then runs in the background), false for any
    // other failure.
    bool conexaoPerdida(const std::exception &falha);
    // The run's claim on the journal, confirmed before each write of it: a
    // lock file replaced while held never lets two processes write one
    // journal.
    void vigiarPosse(TPosseDiario &posse);
    // Makes sure the journal can be kept (its folder created when missing);
    // when it cannot, says so in the monitor log and the status line. Takes
    // into it the rows of an old shared journal and of the station's other
    // lines' journals, so they are written with its next replay.
    void verificarDiario();
    // The database's time as the station knows it, whole seconds like the
    // live rows' sysdate: the server's clock read at the start, at each
    // reconnection and now and then, carried forward on the station's
    // monotonic clock, so setting the station's clock moves nothing. Before
    // any reading, the station's own time.
    QDateTime horaDoServidor() const;
    // Keeps a log row for the database in the journal; it is written as soon
    // as the connection allows. Before any reading of the server's clock the
    // row keeps its monotonic moment, to be put on the server's clock at the
    // replay. Throws when the journal cannot be written.
    void guardar(RegistroProducaoAutomatica registro);

private:
    void adotarOutrasLinhas();
    void executar();
    void medirRelogio();
    // Writes the journal's rows not yet written in one transaction, a
    // savepoint each: a row refused for its data goes to ".separado" alone
    // with its reason, any other failure leaves the journal as it was. True
    // once its rows are in the database; the journal is then emptied.
    bool gravarDiario();
    // Empties a journal whose rows are in the database; false when it
    // cannot (said once, tried again after a pause).
    bool esvaziarDiario();
    bool esvaziarSobTrava();
    // Says a failure of the journal's writing once per change of state.
    void dizerFalhaDoDiario(const QString &estado, const QString &linha);
    // Lines of the journal not yet in the database; a journal that cannot
    // be read is said once, with its reason.
    int linhasPendentes();
    void aguardarPausa(std::unique_lock<std::mutex> &lock);

    TAvisosRecuperacao m_avisos;
    TDiarioProducao m_diario;
    std::function<void()> m_recuperada;
    QString m_banco;
    std::condition_variable m_condicao;
    bool m_perdida = false;
    bool m_parar = false;
    QString m_falha;
    // Rows at the head of the journal already in the database: emptying it
    // failed after their commit.
    int m_jaGravados = 0;
    // Unreadable lines left in the journal because they could not be set
    // aside (a full disk); tried again after a pause.
    int m_naoSeparadas = 0;
    QString m_estadoDiario;
    int m_pausaMs;
    TRelogioServidor m_relogio;
    TPosseDiario *m_posse = nullptr;
    std::thread m_trabalho;
};
