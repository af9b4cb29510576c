#include "labels/gera_etiqueta_testeira.h"

#include "db/prepared_statement_scope.h"
#include "labels/processo_etiqueta.h"
#include "labels/secao_impressao.h"
#include "platform/step_trace.h"

#include <QCoreApplication>

namespace {

// Ends the run after a failure that the failing step has already reported.
struct TFimProcesso {};

} // namespace

std::shared_ptr<TProcessoEtiqueta> TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta &etq, bool etqInterna)
{
    auto processo = std::make_shared<TProcessoEtiqueta>();
    auto *gerador = new TGeraEtiquetaTesteira(etq, etqInterna, processo);
    // Released by the user-interface thread once the run has finished, so no
    // caller ever holds a freed generator.
    gerador->moveToThread(QCoreApplication::instance()->thread());
    connect(gerador, &QThread::finished, gerador, &QObject::deleteLater);
    gerador->start();
    return processo;
}

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(const TEtiqueta &etq, bool etqInterna,
                                             std::shared_ptr<TProcessoEtiqueta> processo)
    : etiqueta(etq),
      dataBaseNameThread(etq.dataBaseName.trimmed().isEmpty() ? QStringLiteral("data_base")
                                                              : etq.dataBaseName.trimmed()),
      processo(std::move(processo)),
      gravacao(etiqueta, dataBaseNameThread)
{
    if (etqInterna) {
        etiqueta.etiquetaInterna = true;
        quantidadeEtiquetasInternas = etiqueta.qtdEtiquetas;
        etiqueta.qtdEtiquetas = 1;
    } else {
        etiqueta.Q_ParametrosAdicionais = nullptr;
        etiqueta.atualizarQuantidadeEtiquetasInternasImpressas = false;
        etiqueta.etiquetaInterna = false;
    }
}

void TGeraEtiquetaTesteira::run()
{
    const db::PreparedStatementScope porCaixa;
    std::unique_lock secao(SecaoImpressao, std::defer_lock);
    bool produzidas = false;
    QString falha;
    try {
        if (!etiqueta.usaSpoolImpressora)
            secao.lock();
        IniciarProcesso();
        produzidas = ProduzirEtiquetas();
    } catch (const std::exception &erro) {
        // A database error of a step without handling of its own: the run
        // just ends, and the caller learns why.
        falha = QString::fromUtf8(erro.what());
    } catch (...) {
        // Whatever stopped the run was reported by its step.
    }
    if (!produzidas && falha.isEmpty())
        falha = mensagem.mensagemSincronizada.isEmpty() ? QStringLiteral("Etiqueta não impressa.")
                                                        : mensagem.mensagemSincronizada.trimmed();
    if (secao.owns_lock())
        secao.unlock();
    processo->concluir(etiqueta.retornoValidacaoTesteira, produzidas, falha, envioIncerto);
}

void TGeraEtiquetaTesteira::IniciarProcesso()
{
    etiqueta.iteracaoEtiquetas = 0;
    IniciarStatus();
    if (etiqueta.qtdEtiquetas <= 0)
        etiqueta.qtdEtiquetas = 1;
    IniciarBarra();
}

bool TGeraEtiquetaTesteira::ProduzirEtiquetas()
{
    const int total = etiqueta.qtdEtiquetas;
    bool produzidas = true;
    for (int n = 0; n < total; ++n) {
        if (processo->terminoSolicitado())
            return false;
        ++etiqueta.iteracaoEtiquetas;

        // The first label of a request that brings a number keeps it.
        if (etiqueta.numeroCaixa.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) != 0 &&
            (etiqueta.numeroCaixa.isEmpty() || etiqueta.iteracaoEtiquetas > 1))
            etiqueta.numeroCaixa = GerarNumeroCaixa();

        validouEtq = true;
        etiqueta.retornoValidacaoTesteira = validouEtq;
        if (etiqueta.validaTesteira) {
            ValidarEtiqueta();
            if (etiqueta.etiquetaRetornoMateriaPrima) {
                etiqueta.pesoRetornoMateriaPrima -= etiqueta.pesoLiquido;
                etiqueta.qtdeEtiquetaRetorno -= 1;
                if (!validouEtq)
                    return false;
            }
        }
        if (validouEtq && etiqueta.geraLoteEntrada) {
            etiqueta.producao = 1;
            GerarLoteEntrada();
        }
        if (etiqueta.atualizaLoteAbate == 1)
            AtualizarLoteAbate();
        if (validouEtq && etiqueta.atualizaPrateleira)
            AtualizarPrateleira();
        if (validouEtq && etiqueta.imprimeTesteira) {
            platform::traceStep("etiqueta");
            if (ImprimirEtiqueta(false))
                ImprimirSecundaria();
            else if (etiqueta.seta2ViaImpressa)
                return false;
        }
        etiqueta.retornoValidacaoTesteira = validouEtq;

        AvancarBarra();
        AtualizarStatus();
        AtualizarConsultas();

        if (validouEtq && (etiquetaImpressa || !etiqueta.imprimeTesteira)) {
            platform::traceStep("pausa");
            MostrarConfirmacao();
            QThread::msleep(800);
            OcultarConfirmacao();
        } else {
            etiqueta.retornoValidacaoTesteira = etiquetaImpressa;
            produzidas = false;
        }
    }
    return produzidas;
}

void TGeraEtiquetaTesteira::ImprimirSecundaria()
{
    // The box's own label has printed: a secondary layout that fails is
    // told to the operator and leaves it printed.
    try {
        ImprimirEtiqueta(true);
    } catch (...) {
    }
    etiquetaImpressa = true;
}

QString TGeraEtiquetaTesteira::GerarNumeroCaixa()
{
    return gravacao.GerarNumeroCaixa();
}

void TGeraEtiquetaTesteira::GerarLoteEntrada()
{
    if (!validouEtq)
        return;
    try {
        gravacao.GerarLoteEntrada();
    } catch (const std::exception &erro) {
        FalharGravacao(QStringLiteral("05-"), erro);
    }
}

void TGeraEtiquetaTesteira::AtualizarLoteAbate()
{
    if (!validouEtq || !etiqueta.listaLoteAbate)
        return;
    try {
        gravacao.AtualizarLoteAbate();
    } catch (const std::exception &erro) {
        FalharGravacao(QStringLiteral("06-"), erro);
    }
}

void TGeraEtiquetaTesteira::FalharGravacao(const QString &codigo, const std::exception &erro)
{
    mensagem.Preparar(QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r") + QString::fromUtf8(erro.what()), 12,
                      true);
    MostrarMensagem();
    CancelarLoteEntrada(codigo + mensagem.mensagemSincronizada);
    throw TFimProcesso();
}

bool TGeraEtiquetaTesteira::AtualizarPrateleira()
{
    try {
        gravacao.AtualizarPrateleira();
        return true;
    } catch (const std::exception &erro) {
        CancelarLoteEntrada(QStringLiteral("01-") + QString::fromUtf8(erro.what()));
        return false;
    }
}

void TGeraEtiquetaTesteira::CancelarLoteEntrada(const QString &motivo)
{
    gravacao.CancelarLoteEntrada(motivo);
}

void TGeraEtiquetaTesteira::MostrarMensagem()
{
    mensagem.MostrarMensagem();
}
