#include "labels/gera_etiqueta_testeira.h"

#include "host/mensagem_padrao.h"
#include "labels/consulta_tela.h"
#include "labels/interface_usuario.h"

#include <QProgressBar>
#include <QStatusBar>
#include <QWidget>

// Feedback on the caller's form. Each step runs on the user-interface thread
// and the run waits for it; a form object that is not set (or already gone)
// is skipped. A caller that set none (the station) never waits on its user-
// interface thread: a box's reply does not queue behind the form's painting.

void TGeraEtiquetaTesteira::IniciarStatus()
{
    if (etiqueta.BarraStatus.isNull())
        return;
    const QString texto = QStringLiteral("Etiquetas : 1 de ") + QString::number(etiqueta.qtdEtiquetas);
    ExecutarNaInterface([this, &texto] {
        if (QStatusBar *barra = etiqueta.BarraStatus)
            barra->showMessage(texto);
    });
}

void TGeraEtiquetaTesteira::IniciarBarra()
{
    if (etiqueta.BarraProgressao.isNull())
        return;
    const int maximo = etiqueta.qtdEtiquetas;
    ExecutarNaInterface([this, maximo] {
        if (QProgressBar *barra = etiqueta.BarraProgressao) {
            barra->setMaximum(maximo);
            barra->setValue(0);
        }
    });
}

void TGeraEtiquetaTesteira::AvancarBarra()
{
    if (etiqueta.BarraProgressao.isNull())
        return;
    ExecutarNaInterface([this] {
        if (QProgressBar *barra = etiqueta.BarraProgressao)
            barra->setValue(barra->value() + 1);
    });
}

void TGeraEtiquetaTesteira::AtualizarStatus()
{
    if (etiqueta.BarraStatus.isNull())
        return;
    const QString texto = QStringLiteral("Etiquetas Impressas: ") + QString::number(etiqueta.iteracaoEtiquetas) +
                          QStringLiteral(" de ") + QString::number(etiqueta.qtdEtiquetas);
    ExecutarNaInterface([this, &texto] {
        if (QStatusBar *barra = etiqueta.BarraStatus)
            barra->showMessage(texto);
    });
}

void TGeraEtiquetaTesteira::AtualizarConsultas()
{
    if (!etiqueta.Q_Rastreabilidade && !etiqueta.Q_Resumo && !etiqueta.Q_BuscaPallet && !etiqueta.Q_SaldoProducao)
        return;
    auto reabrir = [](TConsultaTela *consulta) {
        if (!consulta)
            return;
        try {
            consulta->Close();
            consulta->Open();
        } catch (...) {
        }
    };
    ExecutarNaInterface([this, &reabrir] {
        reabrir(etiqueta.Q_Rastreabilidade);
        reabrir(etiqueta.Q_Resumo);
        if (TConsultaTela *pallet = etiqueta.Q_BuscaPallet) {
            try {
                pallet->Close();
            } catch (...) {
            }
            try {
                pallet->Open();
            } catch (...) {
                MostraMensagemPadrao(QStringLiteral("Problemas com a impressão da Etiqueta Pallet!"), 20, true);
            }
        }
        if (TConsultaTela *saldo = etiqueta.Q_SaldoProducao) {
            try {
                const QString produto = saldo->valorTexto(QStringLiteral("CODIGO_PRODUTO"));
                saldo->Close();
                saldo->Open();
                if (!produto.isEmpty())
                    saldo->Locate(QStringLiteral("CODIGO_PRODUTO"), produto);
                if (saldo->IsEmpty())
                    saldo->Close();
            } catch (...) {
            }
        }
    });
}

void TGeraEtiquetaTesteira::MostrarConfirmacao()
{
    if (etiqueta.pnlConfirmaPesagem.isNull())
        return;
    ExecutarNaInterface([this] {
        if (QWidget *painel = etiqueta.pnlConfirmaPesagem) {
            painel->setVisible(true);
            painel->repaint();
        }
    });
}

void TGeraEtiquetaTesteira::OcultarConfirmacao()
{
    if (etiqueta.pnlConfirmaPesagem.isNull())
        return;
    ExecutarNaInterface([this] {
        if (QWidget *painel = etiqueta.pnlConfirmaPesagem)
            painel->setVisible(false);
    });
}
