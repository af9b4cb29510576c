#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

class QEventLoop;

// What the caller of a label generator keeps: the generator releases itself
// when its run ends, so the caller waits on this shared object instead of
// reading the thread. It is signalled once, on every way the run can end.
class TProcessoEtiqueta {
public:
    // The run has ended (FprocessoTerminado).
    bool terminado() const;
    // Outcome of the last label processed (retornoValidacaoTesteira); read it
    // after the run has ended.
    bool retornoValidacaoTesteira() const;
    // Every label of the request was produced: valid and, where the request
    // prints, printed. False when any label failed or the run ended early,
    // so that the caller can tell a box left without its label.
    bool etiquetasProduzidas() const;
    // Why a label was left without its print: the message the run gave the
    // operator, or the error that ended it. Empty when every label was produced.
    QString falha() const;
    // The label failed after some of its bytes may have reached the printer:
    // whether it printed is unknown (never the case when it was produced).
    bool envioIncerto() const;

    // Blocks until the run has ended. On the user-interface thread it keeps
    // serving events meanwhile, since the generator hands its screen work to
    // that thread; on any other thread it sleeps on a condition variable.
    void aguardar();

    // Asks the run to stop before its next label.
    void solicitarTermino() { m_terminoSolicitado = true; }
    bool terminoSolicitado() const { return m_terminoSolicitado; }

    // Called by the generator as its run ends.
    void concluir(bool retornoValidacaoTesteira, bool etiquetasProduzidas, const QString &falha,
                  bool envioIncerto);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_condicao;
    bool m_terminado = false;
    bool m_retorno = false;
    bool m_produzidas = false;
    QString m_falha;
    bool m_envioIncerto = false;
    QEventLoop *m_laco = nullptr;
    std::atomic_bool m_terminoSolicitado{false};
};
