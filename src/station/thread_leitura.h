#pragma once

#include "db/query.h"
#include "devices/parametrizacao_periferico.h"
#include "devices/rotina_balanca.h"
#include "station/box/campos_caixa.h"
#include "station/box/consultas_caixa.h"
#include "station/box/estado_execucao.h"
#include "station/box/parametros_execucao.h"
#include "station/links/execucao_vinculo.h"

#include <QString>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <memory>

class TEstadoEstacao;
class TPosseDiario;
class TRecuperacaoConexao;
class TVinculoEsteira;
class QLineEdit;

// The station's reading thread: one per run of the process. Its constructor
// (on the user-interface thread) takes the run's parameters from the form,
// prepares the run's queries and opens the run's own link; run() reads one
// box text per turn, runs the box steps (box/) on a fresh box, logs and
// answers it, until asked to stop. It is destroyed on the user-interface
// thread, and its link with it.
class TThreadLeitura : public QThread, public TExecucaoVinculo {
    Q_OBJECT
public:
    // Throws AbortoSilencioso, or a start-up failure after logging it.
    TThreadLeitura(TEstadoEstacao &estado, QLineEdit *AEdit = nullptr);
    ~TThreadLeitura() override;

    void DesconectarThread();
    void LimparVariaveis();

    // Stop request of this run; also seen by waits inside the turn.
    void pedirParada() { m_parar = true; requestInterruption(); }
    bool paradaPedida() const override { return m_parar.load(); }

    // The conveyor connects to the station's server (Torfresma, WR Automação).
    bool esteiraCliente() const;
    // Suppliers whose repeated box text is ignored (Asuan, Torfresma, WR Automação).
    bool comparaTextoAnterior() const;

    // The sample draw of lot separation, seeded for each run; tests seed it
    // again.
    std::mt19937 &geradorAleatorio() { return estadoExecucao.aleatorio; }

    // This run's link to the conveyor, or to the station's reader and scale.
    TVinculoEsteira *vinculo() const { return m_vinculo.get(); }

    // --- start-up state
    TEstadoEstacao &estado;
    QLineEdit *FEdit;
    int vImprimiEtiquetaErro = 0;
    bool parametrizado = false;
    std::atomic<bool> pesagemAtiva{false};
    TParametrizacaoPeriferico parametroPeriferico;
    TBalanca objBalanca;

    // --- what the box steps are given
    // The run's parameters, read-only to the steps.
    TParametrosExecucao parametros;
    // What one box leaves for the next.
    TEstadoExecucao estadoExecucao;
    // The box steps' statements.
    TConsultasCaixa consultas;
    // The box in progress, fresh for each box.
    TCamposCaixa caixa;

    // --- the cycle's own queries
    db::Query Q_Balanca, Q_ListaBalanca, Q_Aux, Q_InsereProducao_Automatica, Q_InsereLoteEntrada, Q_ValidarEtiqueta;

    // The text of the box before: a repeated text is not a new box.
    QString FStringAnterior;
    // The text of the box being answered, whose reply is kept for a resend.
    QString m_caixaDaResposta;
    // The weighing time limit of the line, from the pre-label last found.
    int vLimite = 0;

    // The production log row; returns its key. A null value leaves its column null.
    double GravarProducaoAutomatica(const QVariant &idPreEtiqueta, const QVariant &idLoteEntrada,
                                    const QVariant &dataProducao, const QVariant &stringPlc,
                                    const QString &mensagemErro, const QVariant &idTabelaPcp, int idLinhaProducao);
    // Error label of a refused box; true when the label generator ran.
    bool ImpressaoErro(int qtd, double idiomaEtiqueta, const QString &NumeroCaixa);

    // The next box text (or empty); may set vERRO.
    QString LerRetornoEsteira();
    // Opens Q_LinhaProducao for the line; false when it is not an active
    // automated line of the user.
    bool AbrirLinhaProducao(int idLinhaProducao);
    // A pre-label of this run was found: later refusals carry its line.
    void PreEtiquetaEncontrada() { m_preEtiquetaEncontrada = true; }
    // Serial station weighing.
    void SetarConfiguracaoBalancaGenerica();
    void PesarCaixa(QString &resultado) override;
    // Answers the conveyor on this run's link.
    void EnviarRespostaEsteira(const QString &texto);

    // What the run's link sees of it.
    TRetornosVinculo &retornos() override;
    void Monitoragem(const QString &linha) override;
    void definirErro(const QString &codigo) override { caixa.vERRO = codigo; }
    bool semErro() const override { return caixa.vERRO.isEmpty(); }
    QString textoAnterior() const override { return FStringAnterior; }
    db::Query &linhaSelecionada() override;
    QString estacao() const override;
    void FalhaNaPartida(const QString &codigo, const QString &causa, std::optional<int> linhaDoLog) override;
    int linhaDaCaixa() const override { return estadoExecucao.vLinhaProducao; }
    void definirNumeroCaixa(const QString &numero) override { caixa.FNumeroCaixa = numero; }
    void definirTextoRecebido(const QString &texto) override { caixa.FTextoRecebido = texto; }
    QString LocalizarPreEtiqueta(ChavePreEtiqueta chave, const QString &valor) override;
    db::Query &balancasDaEstacao() override { return Q_Balanca; }
    db::Query &portasDeBalanca() override { return Q_ListaBalanca; }
    TParametrizacaoPeriferico &Parametrizar(const TParametrizacaoPeriferico &parametros) override;
    void InterromperPesagem() override { pesagemAtiva = false; }

protected:
    void run() override;

private:
    void CriaQuerys();
    // Claims this station's journal; a station already running in another
    // process of this computer is refused (AbortoSilencioso, said to the
    // operator).
    void TomarDiario();
    void VerificarPerifericos();
    void ProcessarCaixa();
    void GravarCaixa();
    void RegistrarRecusa();
    void RegistrarExcecao(const QString &mensagem);
    // A box met while the database is out of reach: refused with the
    // failure (a recorded box keeps its label failure), its log row kept in
    // the journal, and the PLC told the station is ready again.
    void RecusarSemBanco(TRecuperacaoConexao &recuperacao, const QString &falha);
    void FecharLinks();

    QString LeituraGenerica(const QString &vString);

    void Aguardando();
    void Sincronizar();
    void ExecutaBotaoAtualizar();

    // The line of the refusal rows before any pre-label of the run was found.
    int linhaDaRecusa() const;
    // The box text of a row: the normalised text, else the text as received;
    // null when no box text came.
    QVariant textoDaCaixa() const;

    std::atomic<bool> m_parar{false};
    bool m_preEtiquetaEncontrada = false;
    std::unique_ptr<TVinculoEsteira> m_vinculo;
    // This station's journal, claimed before the links open; the run holds
    // the claim until it ends.
    QString m_caminhoDiario;
    std::unique_ptr<TPosseDiario> m_posseDiario;
};
