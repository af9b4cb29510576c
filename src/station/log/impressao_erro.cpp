#include "station/thread_leitura.h"

#include "host/database_routines.h"
#include "labels/gera_etiqueta_testeira.h"
#include "labels/processo_etiqueta.h"
#include "station/form/estado_estacao.h"

bool TThreadLeitura::ImpressaoErro(int qtd, double idiomaEtiqueta, const QString &NumeroCaixa)
{
    try {
        TEtiqueta etq;
        etq.portaImpressora = estado.Q_ParametrosProducao.fieldByName(QStringLiteral("PORTA_IMPRESSORA_1")).asString().trimmed();
        etq.idLayoutImpressao = Q_LinhaProducao.fieldByName(QStringLiteral("ID_LAYOUT_PRE_ETQ_ERRO")).asFloat();
        etq.idLayoutImpressaoSecundaria = 0;
        etq.codigoEmpresa = EmpresaAtual();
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
        etq.nomeTerminal = estado.estacao;
        etq.dataBaseName = QStringLiteral("data_base");
        // The generator signals its end; the thread sleeps until then.
        TGeraEtiquetaTesteira::CriarEtq(etq, false)->aguardar();
        return true;
    } catch (const std::exception &e) {
        estado.Monitoragem(QStringLiteral("ERRO: ") + QString::fromUtf8(e.what()));
        return false;
    }
}
