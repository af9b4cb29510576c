#include "station/box/pedido_etiqueta.h"

#include "labels/gera_etiqueta_testeira.h"
#include "labels/pedido_guardado.h"
#include "labels/processo_etiqueta.h"
#include "station/box/datas_caixa.h"
#include "station/box/mensagens_erro.h"

#include <optional>
#include <stdexcept>

namespace {

// A database null handed on as a null of the request, not as "unassigned".
QVariant nuloOuValor(const db::Field &campo)
{
    return campo.isNull() ? QVariant::fromValue(nullptr) : campo.asVariant();
}

// Movement type and species: reprocessing and reclassification lots move
// under their own types when the company has them.
void movimento(const db::Query &parametros, const TEstadoExecucao &estadoExecucao, const TCamposCaixa &caixa,
               TEtiqueta &etq)
{
    etq.tipoMovimento = caixa.tipo_movimento.toDouble();
    const auto tipoDaEmpresa = [&](const char *coluna) {
        const QString valor = parametros.fieldByName(QString::fromLatin1(coluna)).asString();
        if (!valor.isEmpty())
            etq.tipoMovimento = valor.toDouble();
    };
    if (estadoExecucao.operacao_lote == QLatin1String("RP")) {
        etq.especieMovimento = QStringLiteral("REP");
        tipoDaEmpresa("REPROCESSAMENTO");
    } else if (estadoExecucao.operacao_lote == QLatin1String("RC")) {
        etq.especieMovimento = QStringLiteral("RCL");
        tipoDaEmpresa("RECLASSIFICACAO");
    } else {
        etq.especieMovimento = caixa.v_especieMovimento;
    }
}

} // namespace

TEtiqueta PedidoEtiquetaCaixa(const TParametrosExecucao &execucao, TConsultasCaixa &consultas,
                              const TEstadoExecucao &estadoExecucao, const TCamposCaixa &caixa, int n, const QString &b)
{
    const db::Query &detalhes = consultas.Q_DetalhesProduto;
    const auto campo = [&detalhes](const char *nome) { return detalhes.fieldByName(QString::fromLatin1(nome)); };
    const bool dadosDoItem = caixa.Operacao != QLatin1String("RE") && estadoExecucao.Origem != QLatin1String("T");

    TEtiqueta etq;
    etq.geraLoteEntrada = false;
    etq.validaTesteira = false;
    etq.imprimeTesteira = true;
    etq.qtdEtiquetas = n;
    etq.numeroCaixa = b;
    etq.usaSpoolImpressora = false;
    etq.sqlFixaImpressao.clear();
    etq.atualizaPrateleira = false;
    etq.imprimeCodigoFabricaCodBar = execucao.Q_Parametros->fieldByName(QStringLiteral("imprime_empresa")).asFloat() == 1;
    etq.codigoFabricaCodBar = consultas.Q_LinhaProducao.fieldByName(QStringLiteral("codigo_fabrica")).asString();
    etq.codigoCliente = QVariant::fromValue(nullptr);
    etq.codigoProdutoSimilar = QVariant::fromValue(nullptr);
    etq.sequencialProdutoSimilar = QVariant::fromValue(nullptr);
    etq.dataProducao = caixa.data_producao.toDateTime();
    etq.dataImpressa = caixa.p_data;
    etq.OrdemProducaoGenerica = estadoExecucao.generica == 0;
    etq.utilizaRendimento = execucao.utiliza_rendimento.toDouble() == 1;
    etq.origemProcessoLinha = caixa.v_origem;
    etq.operacaoProcessoTela = caixa.Operacao;
    etq.numeroLote = estadoExecucao.numero_lote.toDouble();
    etq.validaPeso = false;
    etq.pesoLiquido = caixa.pesoLiquido;
    etq.pesoPadraoReal = caixa.vPesoPadraoReal;
    etq.pesoBruto = caixa.pesoLiquido + caixa.taras.agregada;
    etq.qtdPcMinima = int(campo("qtd_minima_pecas").asInteger());
    etq.qtdPcMaxima = int(campo("qtd_maxima_pecas").asInteger());
    etq.unidadeMedidaProduto = campo("tipo_unidade_medida").asString();
    etq.idIdioma = estadoExecucao.idioma_padrao;
    etq.idLayoutImpressao = BuscarLayoutImpressao(execucao, consultas, caixa);
    etq.portaImpressora = execucao.Q_ParametrosProducao->fieldByName(QStringLiteral("PORTA_IMPRESSORA_1")).asString();
    etq.validaPesoMinimoMaximo = false;
    etq.validaQtdMinima = false;
    etq.validaQtdMaxima = false;
    etq.pesoMinimo = caixa.peso_minimo;
    etq.pesoMaximo = caixa.peso_maximo;
    etq.codigoSif = QString::number(caixa.codigoSIF);
    etq.idParametroLote = estadoExecucao.parametro_lote;
    etq.tipoEmbalagem = 1;
    movimento(*execucao.Q_Parametros, estadoExecucao, caixa, etq);
    etq.validaTara = false;
    etq.tara = caixa.taras.etiqueta();
    etq.taraEmbalagem = caixa.taras.embalagem;
    etq.taraCaixa = caixa.taras.embalagemExterna;
    etq.idLinhaProducao = estadoExecucao.vLinhaProducao;
    etq.producao = 0;
    etq.reimpressao = 0;
    etq.reprocessamento = 0;
    etq.reclassificacao = 0;
    etq.idLoteAnteriorRep = QVariant::fromValue(nullptr);

    const QVariant validade = ValidadeCaixa(detalhes, estadoExecucao, caixa);
    if (validade.isNull())
        throw std::runtime_error("Produto sem validade.");
    etq.dataValidade = validade.toDateTime();
    const db::Field abate = campo("data_abate");
    etq.dataAbate = dadosDoItem && !abate.isNull() ? QVariant(abate.asDateTime()) : QVariant::fromValue(nullptr);
    const double congelamento = campo("dias_congelamento").asFloat();
    etq.dataCongelamento = dadosDoItem && congelamento > 0
                               ? QVariant(caixa.p_data.addDays(qint64(congelamento)))
                               : QVariant::fromValue(nullptr);
    etq.sexo = dadosDoItem ? nuloOuValor(campo("sexo")) : QVariant::fromValue(nullptr);
    etq.idOrdemVenda = nuloOuValor(campo("ID_ORDEM_VENDA"));
    etq.idTabelaPcp = nuloOuValor(campo("ID_TABELA_PCP"));
    etq.idItemTabelaPcp = nuloOuValor(campo("ID_ITEM_TABELA_PCP"));
    etq.idLocalProducao = QVariant::fromValue(nullptr);
    etq.sequencialProduto = campo("sequencial_produto").asFloat();
    etq.codigoProduto = campo("codigo_produto").asString();
    etq.validaPcPrdRastreabilidade = caixa.utilizaControlePC;
    etq.nomeTerminal = execucao.estacao;

    const db::Query &processo = *execucao.Q_Processo;
    if (processo.isActive()) {
        etq.idProcesso = processo.fieldByName(QStringLiteral("ID_PROCESSO")).asFloat();
        etq.agruparProcesso = processo.fieldByName(QStringLiteral("AGRUPAR")).asString();
        etq.utilizaProcessoProducao = processo.fieldByName(QStringLiteral("POSSUI_PROCESSO_IRMAO")).asFloat() > 1;
    }
    etq.dataBaseName.clear();
    return etq;
}

double BuscarLayoutImpressao(const TParametrosExecucao &execucao, TConsultasCaixa &consultas,
                             const TCamposCaixa &caixa)
{
    consultas.Q_Layout_Ordem.close();
    consultas.Q_Layout.close();
    if (caixa.Operacao != QLatin1String("RE")) {
        const bool reprocesso =
            execucao.Q_Parametros->fieldByName(QStringLiteral("informar_layout_reprocesso")).asFloat() == 1 &&
            caixa.Operacao == QLatin1String("RP");
        consultas.Q_Layout_Ordem.paramByName(QStringLiteral("layout_reprocesso"))
            .setAsString(reprocesso ? QStringLiteral("S") : QStringLiteral("N"));
        if (consultas.Q_DetalhesProduto.isActive()) {
            consultas.Q_Layout_Ordem.paramByName(QStringLiteral("codigo_produto"))
                .setAsString(consultas.Q_DetalhesProduto.fieldByName(QStringLiteral("codigo_produto")).asString());
            consultas.Q_Layout_Ordem.paramByName(QStringLiteral("id_tabela_pcp"))
                .setAsFloat(consultas.Q_DetalhesProduto.fieldByName(QStringLiteral("id_tabela_pcp")).asFloat());
        } else {
            consultas.Q_Layout_Ordem.paramByName(QStringLiteral("codigo_produto")).clear(db::ParamType::Text);
            consultas.Q_Layout_Ordem.paramByName(QStringLiteral("id_tabela_pcp")).clear(db::ParamType::Double);
        }
        consultas.Q_Layout_Ordem.open();
        // The order's layout decides, active or not.
        if (!consultas.Q_Layout_Ordem.isEmpty())
            return consultas.Q_Layout_Ordem.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asFloat();
    }
    consultas.Q_Layout.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(caixa.FCodigoProduto);
    consultas.Q_Layout.open();
    if (consultas.Q_Layout.fieldByName(QStringLiteral("Ativo")).asFloat() == 0)
        return 0;
    return consultas.Q_Layout.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asFloat();
}

void GerarEtiqueta(const TParametrosExecucao &execucao, TConsultasCaixa &consultas, const TEstadoExecucao &estadoExecucao,
                   TCamposCaixa &caixa, int n, const QString &b)
{
    if (caixa.FCodigoProduto.trimmed().isEmpty())
        return;
    std::optional<TEtiqueta> pedido;
    try {
        const TEtiqueta &etq = pedido.emplace(PedidoEtiquetaCaixa(execucao, consultas, estadoExecucao, caixa, n, b));
        execucao.Monitoragem(QStringLiteral("Inicio TGeraEtiquetaTesteira.CriarEtq(etq)"));
        const std::shared_ptr<TProcessoEtiqueta> processo = TGeraEtiquetaTesteira::CriarEtq(etq, false);
        execucao.Monitoragem(QStringLiteral("Fim TGeraEtiquetaTesteira.CriarEtq(etq)"));
        // The generator shows its own failures to the operator; a box left
        // without its label ends as a print failure.
        processo->aguardar();
        if (processo->etiquetasProduzidas())
            return;
    } catch (const std::exception &) {
    }
    // The refusal step writes the box's one ERROR_9992 row, with its lot entry.
    caixa.vERRO = mensagens_erro::ERROR_9992;
    // Its second copy is to carry what this label would have.
    if (pedido && caixa.vIdLoteEntrada > 0) {
        try {
            GuardarPedidoEtiqueta(*pedido, qint64(caixa.vIdLoteEntrada));
        } catch (const std::exception &e) {
            execucao.Monitoragem(QStringLiteral("ERRO: ") + QString::fromUtf8(e.what()));
        }
    }
    // The operator's message about the printer shows once while it is open;
    // the monitor has every box it cost.
    execucao.Monitoragem(QStringLiteral("ERRO: ") + caixa.vERRO + QStringLiteral(" - caixa ") + caixa.FNumeroCaixa);
}
