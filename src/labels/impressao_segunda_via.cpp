#include "labels/impressao_segunda_via.h"

#include "labels/gera_etiqueta_testeira.h"
#include "labels/processo_etiqueta.h"
#include "labels/segunda_via.h"

namespace segunda_via {

namespace {

// The copy printed: marked, or, when the mark did not land (or its answer
// was lost after it landed), uncertain unless the entry reads printed.
void Marcar(qint64 id, const TEtiqueta &etq, TSegundaVia &copia)
{
    try {
        MarcarImpressa(id, etq.idMotivoSegundaVia, etq.nomeTerminal);
        copia.resultado = Resultado::Impressa;
        return;
    } catch (const std::exception &e) {
        copia.motivo = QString::fromUtf8(e.what());
    }
    try {
        if (Ler(id) == Estado::Impressa) {
            copia.resultado = Resultado::Impressa;
            copia.motivo.clear();
            return;
        }
    } catch (const std::exception &) {
    }
    MarcarIncerta(id);
    copia.resultado = Resultado::Incerta;
}

} // namespace

TSegundaVia ImprimirSegundaVia(qint64 idLoteEntrada, const std::function<TEtiqueta()> &pedido)
{
    TSegundaVia copia;
    try {
        if (!Reservar(idLoteEntrada)) {
            copia.resultado = Resultado::Indisponivel;
            return copia;
        }
    } catch (const std::exception &e) {
        copia.motivo = QString::fromUtf8(e.what());
        return copia;
    }
    std::shared_ptr<TProcessoEtiqueta> processo;
    TEtiqueta etq;
    try {
        etq = pedido();
        copia.numeroCaixa = etq.numeroCaixa;
        processo = TGeraEtiquetaTesteira::CriarEtq(etq, false);
        processo->aguardar();
    } catch (const std::exception &e) {
        copia.motivo = QString::fromUtf8(e.what());
    }
    if (processo && processo->etiquetasProduzidas()) {
        Marcar(idLoteEntrada, etq, copia);
        return copia;
    }
    if (processo)
        copia.motivo = processo->falha();
    if (processo && processo->envioIncerto()) {
        MarcarIncerta(idLoteEntrada);
        copia.resultado = Resultado::Incerta;
        return copia;
    }
    try {
        Liberar(idLoteEntrada);
    } catch (const std::exception &e) {
        // Still claimed: uncertain until a supervisor releases it.
        copia.motivo += QStringLiteral(" (") + QString::fromUtf8(e.what()) + QLatin1Char(')');
        copia.resultado = Resultado::Incerta;
    }
    return copia;
}

} // namespace segunda_via
