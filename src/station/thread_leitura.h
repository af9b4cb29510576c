#pragma once

#include "db/query.h"
#include "devices/parametrizacao_periferico.h"
#include "devices/rotina_balanca.h"
#include "station/box/campos_caixa.h"
#include "station/box/consultas_caixa.h"
#include "station/box/estado_execucao.h"
#include "station/box/parametros_execucao.h"
#include "station/links/desfecho_caixa.h"
#include "station/links/criar_vinculo_esteira.h"
#include "station/links/execucao_vinculo.h"
#include "station/estacao_execucao.h"
#include "station/log/diario_producao.h"

#include <QString>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <memory>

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
    TThreadLeitura(TEstacaoExecucao &estado, QLineEdit *AEdit = nullptr);
    ~TThreadLeitura() override;

    void DesconectarThread();
    void LimparVariaveis();

    // Stop request of this run; also seen by waits inside the turn.
    void pedirParada() { m_parar = true; requestInterruption(); }
    bool paradaPedida() const override { return m_parar.load(); }

    // The sample draw of lot separation, seeded for each run; tests seed it
    // again.
    std::mt19937 &geradorAleatorio() { return estadoExecucao.aleatorio; }

    // This run's link to the conveyor, or to the station's reader and scale.
    TVinculoEsteira *vinculo() const { return m_vinculo.get(); }

    // --- start-up state
    TEstacaoExecucao &estado;
    QLineEdit *FEdit;
    int vImprimiEtiquetaErro = 0;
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
    db::Query Q_Balanca, Q_ListaBalanca, Q_ChaveProducao_Automatica, Q_InsereProducao_Automatica,
        Q_InsereLoteEntrada, Q_ValidarEtiqueta, Q_LoteDaPreEtiqueta, Q_PreEtiquetaDaCaixa, Q_SifEmpresa,
        Q_SequenciaLoteEntrada, Q_PreEtiquetaIdAlfa, Q_PreEtiquetaNumero;

    // The text of the box being answered, whose outcome is kept for a resend.
    QString m_caixaDaResposta;
    // The weighing time limit of the line, from the pre-label last found.
    int vLimite = 0;

    // The production log row; returns its key.
    double GravarProducaoAutomatica(const RegistroProducaoAutomatica &registro);
    // Error label of a refused box; true when the label generator ran.
    bool ImpressaoErro(int qtd, double idiomaEtiqueta, const QString &NumeroCaixa);

    // Takes what the link read next into a fresh box: its text, the
    // failure that came instead, and the pre-label it names, found (and,
    // read by the station's reader, the box weighed) before the box goes on.
    void LerRetornoEsteira();
    // Reads a text the link handed up into its box, once: the box steps
    // take their fields from it. A text whose shape is no box is refused.
    static void LerTextoDaEsteira(TLeituraEsteira &leitura);
    // Opens Q_LinhaProducao for the line; false when it is not an active
    // automated line of the user.
    bool AbrirLinhaProducao(int idLinhaProducao);
    // Serial station weighing.
    void SetarConfiguracaoBalancaGenerica();
    // Tells the conveyor, on this run's link, what became of the box.
    void Responder(TDesfechoCaixa::Tipo tipo, const QString &mensagem = QString(), bool semBanco = false);

    // What the run's link sees of it.
    TRetornosVinculo &retornos() override;
    void Monitoragem(const QString &linha) override;

protected:
    void run() override;

private:
    void CriaQuerys();
    // The driver of the run's supplier, with what it reads of the database
    // at start, opened; a driver that cannot open ends the start.
    void CriarVinculo(TPartidaVinculo partida);
    // The station's PLC tags (Asuan) and scales (the station's reader).
    TVinculoAsuan::Tags TagsDoPLC() const;
    TVinculoLeitorSerial::Balancas BalancasDaEstacao();
    // A start that cannot go on: the form's thread-error flag is set and,
    // with a line, the failure gets its production log row.
    void FalhaNaPartida(const QString &codigo, const QString &causa, std::optional<int> linhaDoLog);
    // The pre-label a read names, by its alphanumeric id or its number:
    // selects its line for the box, or sets ERROR_0004 / ERROR_0014.
    // Returns the pre-label's number.
    // The box keeps the row it found (preEtiquetaLida), so its steps do not
    // read the pre-label again.
    QString LocalizarPreEtiqueta(TLeituraEsteira::Chave chave, const QString &valor);
    // What the box's steps take of a pre-label row.
    static TCamposCaixa::TPreEtiquetaLida PreEtiquetaLida(const db::Query &preEtiqueta, double codigoEmpresa);
    // Weighs the box read by the station's reader into its grams, or sets
    // ERROR_0002.
    void PesarCaixa();
    // Claims this station's journal; a station already running in another
    // process of this computer is refused (AbortoSilencioso, said to the
    // operator).
    void TomarDiario();
    TPartidaVinculo VerificarPerifericos();
    void ProcessarCaixa();
    // The box steps of ProcessarCaixa, in their order.
    void LerProdutoEPreEtiqueta();
    void VerificarCaixaNaoUsada();
    void AbrirPreEtiquetaDaCaixa();
    void LerSifDaEmpresa();
    void LerPesoEPecas();
    void LerOperacaoDaLinha();
    void CarregarProdutoDaCaixa();
    void VerificarPecasDoItem();
    void CalcularPesoDaCaixa();
    void VerificarPecasRestantes();
    void SepararLoteDaCaixa();
    void LerAlmoxarifado();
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

    std::atomic<bool> m_parar{false};
    bool m_preEtiquetaEncontrada = false;
    std::unique_ptr<TVinculoEsteira> m_vinculo;
    // This station's journal, claimed before the links open; the run holds
    // the claim until it ends.
    QString m_caminhoDiario;
    std::unique_ptr<TPosseDiario> m_posseDiario;
};
