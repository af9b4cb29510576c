#pragma once

#include "db/query.h"
#include "station/estacao_execucao.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <atomic>
#include <optional>

class TThreadLeitura;

// The station form's non-visual state: the configuration datasets the reading
// thread reads, the hand-over fields its links fill and the current thread;
// the links themselves belong to each run (TVinculoEsteira). Widgets only show it; tests drive the cycle through it.
// Lives on the user-interface thread; the members marked thread-safe may be
// used from the reading thread.
class TEstadoEstacao : public QObject, public TEstacaoExecucao {
    Q_OBJECT
public:
    explicit TEstadoEstacao(QObject *parent = nullptr);
    ~TEstadoEstacao() override;

    // The grid's rows; the run's datasets are in TEstacaoExecucao.
    db::Query MainTable;

    void AbrirLinhas();
    // Moves Q_Empresa to the line; false when the user has no such line.
    bool SelecionarLinha(int idLinhaProducao);
    void AbrirParametros(double codigoEmpresa) override;
    void AbrirParametrosProducao(double codigoEmpresa);
    void AbrirProcessos(double idLinhaProducao);
    // Selects the line and opens what depends on it: its processes, its
    // company's parameters and the station's peripheral parameters.
    bool AbrirConfiguracaoDaLinha(int idLinhaProducao);
    // Grid rows of the day for the selected line (all lines for "TODAS").
    void AtualizarRegistros();
    // After a box: only the rows newer than those loaded (a full refresh
    // when the date or the line changed since).
    void AtualizarRegistrosNovos();
    // AtualizarRegistrosNovos a moment later, once for every box of a burst,
    // so the refresh does not hold the shared connection while queued boxes
    // are being recorded.
    void agendarRegistrosNovos();
    void pedirRegistrosNovos() override;

    QDate dataProducao;   // the production date picker

    // Monitor log line (thread-safe; performed on the user-interface thread).
    void Monitoragem(const QString &FMsg) override;
    void setStatus(const QString &text) override;

    TThreadLeitura *thread() const { return m_thread; }
    void setThread(TThreadLeitura *thread) { m_thread = thread; }

signals:
    void statusChanged(const QString &text);
    void monitorLine(const QString &line);
    void registrosAtualizados();
    // MainTable holds the rows after `desde`; they replace the grid's rows after it.
    void registrosNovos(qint64 desde);
    // A label went to a printer (from any thread; delivered on this one).
    void etiquetaImpressa(const QByteArray &etiqueta);

private:
    double linhaDaGrade() const;
    // The refresh a run asks for after its boxes; a lost connection leaves
    // the grid as it is (monitor line only) instead of raising an error.
    void atualizarAposCaixa();
    // Opens MainTable for the line and date; with `desde`, only the rows after it.
    void abrirMainTable(double linha, std::optional<qint64> desde);

    TThreadLeitura *m_thread = nullptr;
    // What the grid was loaded for, and its newest row.
    QDate m_dataCarregada;
    double m_linhaCarregada = -1;
    qint64 m_registroMaisNovo = 0;
    // Rows loaded whose label failed and whose second copy is not printed
    // yet: read again by each refresh, as their message may change in place.
    QSet<qint64> m_segundasViasPendentes;
    // The line the system log names; monitor lines come from the reading thread too.
    std::atomic<int> m_linhaMonitor{0};
    QTimer m_registrosNovosAgendados;
};
