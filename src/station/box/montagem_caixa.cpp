#include "station/box/montagem_caixa.h"

#include "host/database_routines.h"
#include "labels/etiqueta.h"
#include "labels/gravacao_lote.h"
#include "station/box/arredondamento.h"
#include "station/box/datas_caixa.h"
#include "station/box/mensagens_erro.h"

void CalcularDatas(const TParametrosExecucao &execucao, const TConsultasCaixa &consultas, TCamposCaixa &caixa)
{
    const db::Query &parametros = *execucao.Q_Parametros;
    caixa.tipo_movimento = parametros.fieldByName(QStringLiteral("PRODUCAO")).asString();
    QDateTime producao(DiaProducaoAtual(execucao), QTime(0, 0));
    QVariant abate;
    QVariant impressa;
    const db::Query &detalhes = consultas.Q_DetalhesProduto;
    if (detalhes.isActive()) {
        const db::Field producaoItem = detalhes.fieldByName(QStringLiteral("data_producao"));
        const db::Field abateItem = detalhes.fieldByName(QStringLiteral("DATA_ABATE"));
        const db::Field etiquetaItem = detalhes.fieldByName(QStringLiteral("data_etiqueta"));
        if (!producaoItem.isNull())
            producao = producaoItem.asDateTime();
        if (!abateItem.isNull())
            abate = abateItem.asDateTime();
        if (!etiquetaItem.isNull())
            impressa = etiquetaItem.asDateTime();
        else if (!producaoItem.isNull())
            impressa = producaoItem.asDateTime();
    }
    caixa.data_producao = producao;
    caixa.data_abate = abate.isNull() ? QVariant(DataHoraServidor()) : abate;
    caixa.data_impressa = impressa.isNull() ? QVariant(producao) : impressa;
    caixa.p_data = producao;
}

void CalcularTaras(const TParametrosExecucao &execucao, TConsultasCaixa &consultas, TCamposCaixa &caixa)
{
    caixa.taras = TTarasCaixa();
    TTarasCaixa &taras = caixa.taras;
    db::Query &tara = consultas.Q_Tara;
    const db::Query &detalhes = consultas.Q_DetalhesProduto;
    tara.close();
    if (!detalhes.isActive())
        return;

    // No pieces and none read weigh the same in the tare function.
    tara.paramByName(QStringLiteral("p_qtd_pc")).setAsFloat(caixa.FPecas);
    tara.paramByName(QStringLiteral("codigo_produto"))
        .setAsString(detalhes.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString());
    tara.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP"))
        .setAsFloat(consultas.Q_OrdemProducao.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat());
    tara.open();

    taras.embalagemExterna = tara.fieldByName(QStringLiteral("PESO_EMBALAGEM")).asFloat();
    taras.embalagem = tara.fieldByName(QStringLiteral("tara_embalagem")).asFloat();
    double descontoPlastico = 0;
    if (tara.fieldByName(QStringLiteral("utiliza_embalagem_plastica")).asFloat() == 1) {
        taras.forro = tara.fieldByName(QStringLiteral("peso_embalagem_plastica")).asFloat();
        taras.agregada = taras.embalagemExterna;
        descontoPlastico = taras.embalagemExterna - taras.forro;
    }
    const double taraPrograma = tara.fieldByName(QStringLiteral("tara_embalagem_prg")).asFloat();
    taras.base = (taraPrograma > 0 ? taraPrograma : tara.fieldByName(QStringLiteral("TARA_TOTAL")).asFloat()) -
                 descontoPlastico;

    if (detalhes.fieldByName(QStringLiteral("tipo_classificacao")).asString() == QLatin1String("CCO")) {
        const db::Query &parametros = *execucao.Q_Parametros;
        const double carretilha = detalhes.fieldByName(QStringLiteral("tara_carretilha")).asFloat();
        taras.carretilha =
            carretilha > 0 ? carretilha : parametros.fieldByName(QStringLiteral("tara_carretilha")).asFloat();
        if (detalhes.fieldByName(QStringLiteral("utiliza_gancheira")).asFloat() == 1) {
            const double gancheira = detalhes.fieldByName(QStringLiteral("tara_gancheira")).asFloat();
            taras.gancheira =
                gancheira > 0 ? gancheira : parametros.fieldByName(QStringLiteral("tara_gancheira")).asFloat();
        }
    }
    taras.total = taras.base + taras.carretilha + taras.gancheira;
}

void CalcularPeso(const TConsultasCaixa &consultas, TCamposCaixa &caixa)
{
    // The scale reads grams: the net weight and the limits are compared to
    // the gram, so a limit met exactly is not lost to binary fractions.
    caixa.pesoLiquido = ArredondarGrama(caixa.pesoBruto - caixa.taras.total);
    const db::Query &produto = consultas.Q_DetalhesProduto;
    if (produto.fieldByName(QStringLiteral("permite_peso_padrao")).asFloat() == 1 &&
        produto.fieldByName(QStringLiteral("tipo_peso_padrao")).asString() == QLatin1String("V")) {
        const double pesoPadrao = produto.fieldByName(QStringLiteral("peso_liquido")).asFloat();
        caixa.vPesoPadraoReal = caixa.pesoLiquido;
        caixa.pesopadraoMinimo =
            pesoPadrao - produto.fieldByName(QStringLiteral("variacao_peso_padrao_minimo")).asFloat();
        caixa.pesopadraoMaximo =
            pesoPadrao + produto.fieldByName(QStringLiteral("variacao_peso_padrao_maximo")).asFloat();
        if (caixa.pesoLiquido < ArredondarGrama(caixa.pesopadraoMinimo) ||
            caixa.pesoLiquido > ArredondarGrama(caixa.pesopadraoMaximo))
            caixa.vERRO = mensagens_erro::ERROR_0015;
        else
            caixa.pesoLiquido = pesoPadrao;
        return;
    }
    if (caixa.pesoLiquido < ArredondarGrama(caixa.peso_minimo))
        caixa.vERRO = mensagens_erro::ERROR_0008;
    else if (caixa.pesoLiquido > ArredondarGrama(caixa.peso_maximo))
        caixa.vERRO = mensagens_erro::ERROR_0009;
}

QString GerarNumeroCaixaLinha(int idLinhaProducao)
{
    // The generator numbers boxes by the same rule; only the line is needed.
    TEtiqueta etiqueta;
    etiqueta.idLinhaProducao = idLinhaProducao;
    return TGravacaoLote(etiqueta, QStringLiteral("Data_Base")).GerarNumeroCaixa();
}
