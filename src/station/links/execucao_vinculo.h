#pragma once

#include <QString>
#include <optional>

struct TParametrizacaoPeriferico;
struct TRetornosVinculo;
namespace db {
class Query;
}

// Raised while a run starts when the station lacks what its link needs (its
// scale, its serial port, its PLC): the operator was warned or the failure
// logged, and the form stays stopped.
struct AbortoSilencioso {};

// The run as a link sees it: where it hands its texts, where it reports,
// when it must stop and what the box before was. The reading thread
// implements it; a link knows nothing else of the run it serves.
class TExecucaoVinculo {
public:
    // The hand-over fields the link's event handlers fill.
    virtual TRetornosVinculo &retornos() = 0;
    // Monitor log line (any thread).
    virtual void Monitoragem(const QString &linha) = 0;
    // The error of the box being read (the run's vERRO); a conveyor's own
    // failure report lands here.
    virtual void definirErro(const QString &codigo) = 0;
    virtual bool semErro() const = 0;
    virtual bool paradaPedida() const = 0;
    // The repeated-text guard: the text of the last box handled.
    virtual QString textoAnterior() const = 0;

    // The form's selected line record (Q_Empresa) and the station's name.
    virtual db::Query &linhaSelecionada() = 0;
    virtual QString estacao() const = 0;
    // A start that cannot go on: the form's thread-error flag is set and,
    // with a line, the failure gets its production log row.
    virtual void FalhaNaPartida(const QString &codigo, const QString &causa, std::optional<int> linhaDoLog) = 0;
    // The line of the box being read (vLinhaProducao).
    virtual int linhaDaCaixa() const = 0;

    // The box text as received, before the link normalises it: a box that
    // fails on the way is logged with it.
    virtual void definirTextoRecebido(const QString &texto) = 0;
    // The box number the station's reader read (FNumeroCaixa).
    virtual void definirNumeroCaixa(const QString &numero) = 0;
    // A pre-label read by the link, by its alphanumeric id (Aplipack) or by
    // its number (the station's reader): selects its line for the box, or
    // sets ERROR_0004 / ERROR_0014. Returns the pre-label's number.
    enum class ChavePreEtiqueta { IdAlfa, Numero };
    virtual QString LocalizarPreEtiqueta(ChavePreEtiqueta chave, const QString &valor) = 0;

    // Weighing on the station's own scale (the station's reader).
    // The station's scales (Q_Balanca) and their ports (Q_ListaBalanca).
    virtual db::Query &balancasDaEstacao() = 0;
    virtual db::Query &portasDeBalanca() = 0;
    // Takes the station's peripheral parameters for the run and sets up the
    // scale's decoder; the link completes them when it finds the scale's port.
    virtual TParametrizacaoPeriferico &Parametrizar(const TParametrizacaoPeriferico &parametros) = 0;
    // Appends the weight in grams and "g" to the reader text, or sets ERROR_0002.
    virtual void PesarCaixa(QString &resultado) = 0;
    // No scale text is decoded any more (the link is closing).
    virtual void InterromperPesagem() = 0;

protected:
    ~TExecucaoVinculo() = default;
};
