#pragma once

#include "station/form/estado_estacao.h"
#include "station/form/linha_status.h"
#include "station/form/reimpressao_etiquetas.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QEventLoop;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TImagemUltimaEtiqueta;
class QTimer;
class TGradeProducaoModel;
class TLugarNaGrade;

// The automated production station's screen: line and date, the status
// line fed by the reading thread, the start button and the day's boxes.
class TF_ProducaoAutomatizada : public QDialog {
    Q_OBJECT
public:
    explicit TF_ProducaoAutomatizada(QWidget *parent = nullptr);
    ~TF_ProducaoAutomatizada() override;

    TEstadoEstacao estado;

    QComboBox *DBLookupComboBox1;
    QDateEdit *cxDateEdit1;
    QLineEdit *edtestacao;
    TLinhaStatus *edtprogresso;
    QPushButton *btnatualizar;
    QPushButton *btnTabelaErros;
    QPushButton *btnReimprimir;
    QTableView *cxGrid1;
    TGradeProducaoModel *grade;
    QFrame *pnERROR_9999;
    QFrame *pnERROR_0005;
    QFrame *pnSegundaVia;
    QLabel *lblFalhasReimpressao;
    // The quiet cue of new boxes above a held place in the grid.
    QPushButton *btnCaixasNovas;
    QFrame *pnInicio;
    QPushButton *btnInicio;
    TImagemUltimaEtiqueta *imgUltimaEtiqueta;
    QCheckBox *cbMonitorar;
    QFrame *pnlLog;
    QPlainTextEdit *mmMonitorar;
    QTimer *TimerThread;

    void FormShow();
    void btnInicioClick();
    void AtualizarBotaoInicio();
    void Q_EmpresaAfterScroll();
    void btnatualizarClick();
    void btnTabelaErrosClick();
    // Prints again the labels that failed among the selected grid rows; the
    // status line and the grid show what became of each.
    ResultadoReimpressao btnReimprimirClick();
    // Selects every grid row whose label may be printed again.
    void SelecionarEtiquetasComFalha();
    void ExecutarDepoisThread();
    bool emExecucao() const;

    // Esc and the title bar both end here: a running station is not closed,
    // and a stopped one first waits for every run it started.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    enum class Processo { Iniciar, Parar };
    void ControlarProcesso(Processo acao);
    void edtprogressoChange(const QString &texto);
    // Status texts are the system's Portuguese; the line shows them in the
    // host's language.
    void mostrarStatus(const QString &texto);
    void cbMonitorarClick(bool marcado);
    void acrescentarMonitor(const QString &linha);
    void colorirInicio(const QColor &cor);
    void aplicarOpcoesDoHost();
    // talvo-host --reprint-failed: every failed label of the day and line,
    // one line per box on standard output.
    void ReimprimirFalhasDoHost();
    // talvo-host --release-uncertain / --confirm-uncertain: a supervisor's
    // decision on uncertain second copies, one line per lot entry.
    void DecidirIncertasDoHost();
    // Asks, through the operator dialogs, about each selected row whose
    // second copy is uncertain: printed (confirmed), not printed (offered
    // again) or left as it is.
    void DecidirIncertasSelecionadas(const QSet<qint64> &selecionadas);
    void salvarImagemDoHost();
    void aguardarFimDasThreads();

    // Runs a change of the grid's rows, keeping the operator's place.
    void mudarGrade(const std::function<void()> &mudanca);

    TLugarNaGrade *m_lugarNaGrade = nullptr;
    bool m_mostrado = false;
    bool m_iniciando = false;
    // Every run this form started and has not yet released; a run stopped
    // while its label still prints can outlive the next one.
    QList<QPointer<TThreadLeitura>> m_threads;
    // Runs whose end (ExecutarDepoisThread) has not come yet.
    QList<TThreadLeitura *> m_threadsAtivas;
    QEventLoop *m_esperaThreads = nullptr;
};

extern TF_ProducaoAutomatizada *F_ProducaoAutomatizada;
