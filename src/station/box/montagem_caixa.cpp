#include "host/database_routines.h"
#include "labels/etiqueta.h"
#include "labels/gera_etiqueta_testeira.h"
#include "labels/gravacao_lote.h"
#include "labels/pedido_guardado.h"
#include "labels/processo_etiqueta.h"
#include "station/box/arredondamento.h"
#include "station/box/datas_caixa.h"
#include "station/form/estado_estacao.h"
#include "station/links/mensagens_erro.h"
#include "station/box/pedido_etiqueta.h"
#include "station/thread_leitura.h"

#include <stdexcept>

void TThreadLeitura::CalcularDatas()
{
    const db::Query &parametros = estado.Q_Parametros;
    tipo_movimento = parametros.fieldByName(QStringLiteral("PRODUCAO")).asString();
    QDateTime producao(DiaProducaoAtual(*this), QTime(0, 0));
    QVariant abate;
    QVariant impressa;
    if (Q_DetalhesProduto.isActive()) {
        const db::Field producaoItem = Q_DetalhesProduto.fieldByName(QStringLiteral("data_producao"));
        const db::Field abateItem = Q_DetalhesProduto.fieldByName(QStringLiteral("DATA_ABATE"));
        const db::Field etiquetaItem = Q_DetalhesProduto.fieldByName(QStringLiteral("data_etiqueta"));
        if (!producaoItem.isNull())
            producao = producaoItem.asDateTime();
        if (!abateItem.isNull())
            abate = abateItem.asDateTime();
        if (!etiquetaItem.isNull())
            impressa = etiquetaItem.asDateTime();
        else if (!producaoItem.isNull())
            impressa = producaoItem.asDateTime();
    }
    data_producao = producao;
    data_abate = abate.isNull() ? QVariant(DataHoraServidor()) : abate;
    data_impressa = impressa.isNull() ? QVariant(producao) : impressa;
    p_data = producao;
}

void TThreadLeitura::CalcularTaras()
{
    p_pesoCarretilha = 0;
    p_pesoGancheira = 0;
    peso_embalagem_externa = 0;
    tara_embalagem = 0;
    taraAgregada = 0;
    peso_embalagem_agregado = 0;
    p_tara = 0;
    Q_Tara.close();
    if (!Q_DetalhesProduto.isActive())
        return;

    db::Param &pecas = Q_Tara.paramByName(QStringLiteral("p_qtd_pc"));
    if (!FPecas.isEmpty() && FPecas != QLatin1String("0"))
        pecas.setAsFloat(FPecas.toDouble());
    else if (!pecas.isBound())
        pecas.clear(db::ParamType::Double);
    Q_Tara.paramByName(QStringLiteral("codigo_produto"))
        .setAsString(Q_DetalhesProduto.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString());
    Q_Tara.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP"))
        .setAsFloat(Q_OrdemProducao.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat());
    Q_Tara.open();

    vUtilizaEmbalagemPlastica = Q_Tara.fieldByName(QStringLiteral("utiliza_embalagem_plastica")).asFloat();
    peso_embalagem_externa = Q_Tara.fieldByName(QStringLiteral("PESO_EMBALAGEM")).asFloat();
    tara_embalagem = Q_Tara.fieldByName(QStringLiteral("tara_embalagem")).asFloat();
    double descontoPlastico = 0;
    if (vUtilizaEmbalagemPlastica == 1) {
        peso_embalagem_agregado = Q_Tara.fieldByName(QStringLiteral("peso_embalagem_plastica")).asFloat();
        taraAgregada = peso_embalagem_externa;
        descontoPlastico = peso_embalagem_externa - peso_embalagem_agregado;
    }
    const double taraPrograma = Q_Tara.fieldByName(QStringLiteral("tara_embalagem_prg")).asFloat();
    p_tara = (taraPrograma > 0 ? taraPrograma : Q_Tara.fieldByName(QStringLiteral("TARA_TOTAL")).asFloat()) -
             descontoPlastico;

    if (Q_DetalhesProduto.fieldByName(QStringLiteral("tipo_classificacao")).asString() == QLatin1String("CCO")) {
        const db::Query &parametros = estado.Q_Parametros;
        const double carretilha = Q_DetalhesProduto.fieldByName(QStringLiteral("tara_carretilha")).asFloat();
        p_pesoCarretilha =
            carretilha > 0 ? carretilha : parametros.fieldByName(QStringLiteral("tara_carretilha")).asFloat();
        if (Q_DetalhesProduto.fieldByName(QStringLiteral("utiliza_gancheira")).asFloat() == 1) {
            const double gancheira = Q_DetalhesProduto.fieldByName(QStringLiteral("tara_gancheira")).asFloat();
            p_pesoGancheira =
                gancheira > 0 ? gancheira : parametros.fieldByName(QStringLiteral("tara_gancheira")).asFloat();
        }
    }
    p_tara = p_tara + p_pesoCarretilha + p_pesoGancheira;
}

void TThreadLeitura::CalcularPeso()
{
    // The scale reads grams: the net weight and the limits are compared to
    // the gram, so a limit met exactly is not lost to binary fractions.
    Peso_Gravar = ArredondarGrama(Peso_Gravar - p_tara);
    const db::Query &produto = Q_DetalhesProduto;
    if (produto.fieldByName(QStringLiteral("permite_peso_padrao")).asFloat() == 1 &&
        produto.fieldByName(QStringLiteral("tipo_peso_padrao")).asString() == QLatin1String("V")) {
        const double pesoLiquido = produto.fieldByName(QStringLiteral("peso_liquido")).asFloat();
        vPesoPadraoReal = Peso_Gravar;
        pesopadraoMinimo =
            pesoLiquido - produto.fieldByName(QStringLiteral("variacao_peso_padrao_minimo")).asFloat();
        pesopadraoMaximo =
            pesoLiquido + produto.fieldByName(QStringLiteral("variacao_peso_padrao_maximo")).asFloat();
        if (Peso_Gravar < ArredondarGrama(pesopadraoMinimo) || Peso_Gravar > ArredondarGrama(pesopadraoMaximo))
            vERRO = mensagens_erro::ERROR_0015;
        else
            Peso_Gravar = pesoLiquido;
        return;
    }
    if (Peso_Gravar < ArredondarGrama(peso_minimo))
        vERRO = mensagens_erro::ERROR_0008;
    else if (Peso_Gravar > ArredondarGrama(peso_maximo))
        vERRO = mensagens_erro::ERROR_0009;
}

QString TThreadLeitura::GerarNumeroCaixaLinha()
{
    // The generator numbers boxes by the same rule; only the line is needed.
    TEtiqueta etiqueta;
    etiqueta.idLinhaProducao = vLinhaProducao;
    return TGravacaoLote(etiqueta, QStringLiteral("Data_Base")).GerarNumeroCaixa();
}

double TThreadLeitura::BuscarLayoutImpressao()
{
    Q_Layout_Ordem.close();
    Q_Layout.close();
    if (Operacao != QLatin1String("RE")) {
        const bool reprocesso =
            estado.Q_Parametros.fieldByName(QStringLiteral("informar_layout_reprocesso")).asFloat() == 1 &&
            Operacao == QLatin1String("RP");
        Q_Layout_Ordem.paramByName(QStringLiteral("layout_reprocesso"))
            .setAsString(reprocesso ? QStringLiteral("S") : QStringLiteral("N"));
        if (Q_DetalhesProduto.isActive()) {
            Q_Layout_Ordem.paramByName(QStringLiteral("codigo_produto"))
                .setAsString(Q_DetalhesProduto.fieldByName(QStringLiteral("codigo_produto")).asString());
            Q_Layout_Ordem.paramByName(QStringLiteral("id_tabela_pcp"))
                .setAsFloat(Q_DetalhesProduto.fieldByName(QStringLiteral("id_tabela_pcp")).asFloat());
        } else {
            Q_Layout_Ordem.paramByName(QStringLiteral("codigo_produto")).clear(db::ParamType::Text);
            Q_Layout_Ordem.paramByName(QStringLiteral("id_tabela_pcp")).clear(db::ParamType::Double);
        }
        Q_Layout_Ordem.open();
        // The order's layout decides, active or not.
        if (!Q_Layout_Ordem.isEmpty())
            return Q_Layout_Ordem.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asFloat();
    }
    Q_Layout.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(FCodigoProduto);
    Q_Layout.open();
    if (Q_Layout.fieldByName(QStringLiteral("Ativo")).asFloat() == 0)
        return 0;
    return Q_Layout.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asFloat();
}

void TThreadLeitura::GerarEtiqueta(int n, const QString &b)
{
    if (FCodigoProduto.trimmed().isEmpty())
        return;
    std::optional<TEtiqueta> pedido;
    try {
        const TEtiqueta &etq = pedido.emplace(PedidoEtiquetaCaixa(*this, n, b));
        estado.Monitoragem(QStringLiteral("Inicio TGeraEtiquetaTesteira.CriarEtq(etq)"));
        const std::shared_ptr<TProcessoEtiqueta> processo = TGeraEtiquetaTesteira::CriarEtq(etq, false);
        estado.Monitoragem(QStringLiteral("Fim TGeraEtiquetaTesteira.CriarEtq(etq)"));
        // The generator shows its own failures to the operator; a box left
        // without its label ends as a print failure.
        processo->aguardar();
        if (processo->etiquetasProduzidas())
            return;
    } catch (const std::exception &) {
    }
    // The refusal step writes the box's one ERROR_9992 row, with its lot entry.
    vERRO = mensagens_erro::ERROR_9992;
    // Its second copy is to carry what this label would have.
    if (pedido && vIdLoteEntrada > 0) {
        try {
            GuardarPedidoEtiqueta(*pedido, qint64(vIdLoteEntrada));
        } catch (const std::exception &e) {
            estado.Monitoragem(QStringLiteral("ERRO: ") + QString::fromUtf8(e.what()));
        }
    }
    // The operator's message about the printer shows once while it is open;
    // the monitor has every box it cost.
    estado.Monitoragem(QStringLiteral("ERRO: ") + vERRO + QStringLiteral(" - caixa ") + FNumeroCaixa);
}
