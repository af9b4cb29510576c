/*
 * Fills a label request for the given destination, runs the label generator and blocks the calling
 * thread until it ends; an empty result means no exception reached this function, otherwise it
 * holds the exception's text.
 */
#include "station/log/impressao_erro.h"

#include "host/database_routines.h"
#include "labels/gera_etiqueta_testeira.h"
#include "labels/processo_etiqueta.h"

std::optional<QString> ImpressaoErro(const TEtiquetaErro &destino, int qtd, double idiomaEtiqueta, const QString &NumeroCaixa)
{
    try {
        TEtiqueta etq;
        etq.portaImpressora = destino.portaImpressora;
        etq.idLayoutImpressao = destino.idLayoutImpressao;
        etq.idLayoutImpressaoSecundaria = 0;
        etq.codigoEmpresa = EmpresaAtual();
        // A language of zero falls back to 14; any other value is passed on unchanged.
        etq.idIdioma = idiomaEtiqueta != 0 ? idiomaEtiqueta : 14.0;
        etq.qtdEtiquetas = qtd;
        etq.usaSpoolImpressora = true;
        etq.imprimeTesteira = true;
        etq.geraLoteEntrada = false;
        etq.validaTesteira = false;
        etq.validaPcPrdRastreabilidade = false;
        etq.atualizaPrateleira = false;
        etq.validaPeso = false;
        etq.numeroCaixa = NumeroCaixa;
        etq.atualizaLoteAbate = 0;
        etq.nomeTerminal = destino.estacao;
        etq.dataBaseName = QStringLiteral("data_base");
        // The generator signals its end; the thread sleeps until then.
        TGeraEtiquetaTesteira::CriarEtq(etq, false)->aguardar();
        return std::nullopt;
    } catch (const std::exception &e) {
        // Only a std::exception becomes text, read as UTF-8; anything else thrown goes on to the
        // caller.
        return QString::fromUtf8(e.what());
    }
}
