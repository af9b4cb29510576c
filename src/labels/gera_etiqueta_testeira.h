#pragma once

#include "labels/etiqueta.h"
#include "labels/gravacao_lote.h"
#include "labels/mensagem_operador.h"

#include <QThread>
#include <memory>

class TArquivoImpressao;
class TParametrosEtiquetaList;
class TProcessoEtiqueta;

// The label generator: one thread per label request. For each label of the
// request it numbers the box, validates it, writes its records, renders and
// prints its layout and gives the operator feedback on the caller's form
// (on the user-interface thread, awaited). It releases itself when its run
// ends; the caller keeps only the TProcessoEtiqueta it was given.
class TGeraEtiquetaTesteira : public QThread {
public:
    // Copies the request and starts the run at once. etqInterna: the request
    // prints internal labels. Needs the application object, whose thread
    // runs the screen steps and releases the generator.
    static std::shared_ptr<TProcessoEtiqueta> CriarEtq(const TEtiqueta &etq, bool etqInterna);

protected:
    // Execute.
    void run() override;

private:
    // A layout row read for every print.
    struct TLayoutExp {
        double id = 0;
        QString descricao;
        QString sql;
        int ativo = 0;
        int novoLayout = 0;
    };

    TGeraEtiquetaTesteira(const TEtiqueta &etq, bool etqInterna, std::shared_ptr<TProcessoEtiqueta> processo);

    void IniciarProcesso();
    // Returns whether every label was produced.
    bool ProduzirEtiquetas();
    QString GerarNumeroCaixa();
    void ValidarEtiqueta();
    void ValidarRastreabilidade();
    void ValidarOrdemItem();
    void ValidarSituacaoItem();
    void ValidarOrdemGenerica();
    void ValidarOrdemIniciada();
    void ValidarSaldoRetorno();
    void FalharValidacao(const QString &texto, int tamanho);
    void GerarLoteEntrada();
    void AtualizarLoteAbate();
    bool AtualizarPrateleira();
    bool ImprimirEtiqueta(bool secundaria);
    void ImprimirSecundaria();
    bool ImprimirLayoutCampoACampo(const TLayoutExp &layout, bool secundaria);
    QString RenderizarCampoACampo(const TLayoutExp &layout, std::unique_ptr<TArquivoImpressao> &arquivo);
    bool EnviarTextoDecodificado(const QString &texto);
    TParametrosEtiquetaList ParametrosCampoACampo(const QStringList &declarados);
    TParametrosEtiquetaList ParametrosDeclarados(const QStringList &declarados, bool campoACampo);
    TParametrosEtiquetaList ParametrosLayout(const QString &sqlLayout);
    void CancelarLoteEntrada(const QString &motivo);
    void FalharGravacao(const QString &codigo, const std::exception &erro);

    void MostrarMensagem();
    void IniciarStatus();
    void IniciarBarra();
    void AvancarBarra();
    void AtualizarStatus();
    void AtualizarConsultas();
    void MostrarConfirmacao();
    void OcultarConfirmacao();

    bool validouEtq = false;
    bool etiquetaImpressa = false;
    // The box's label failed after some of its bytes may have left: whether
    // it printed is unknown.
    bool envioIncerto = false;
    // The field-by-field layout being rendered holds a decoded-text field.
    bool Impressaodll = false;
    // mensagemSincronizada, tamanhoFonteMsg, disparaSomErro.
    TMensagemOperador mensagem;
    int quantidadeEtiquetasInternas = 0;
    TEtiqueta etiqueta;
    QString dataBaseNameThread;
    // FprocessoTerminado, shared with the caller.
    std::shared_ptr<TProcessoEtiqueta> processo;
    TGravacaoLote gravacao;
};
