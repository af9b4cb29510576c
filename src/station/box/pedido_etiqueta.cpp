#include "station/box/pedido_etiqueta.h"

#include "station/box/arredondamento.h"
#include "station/box/datas_caixa.h"
#include "station/form/estado_estacao.h"
#include "station/thread_leitura.h"

#include <stdexcept>

namespace {

// A database null handed on as a null of the request, not as "unassigned".
QVariant nuloOuValor(const db::Field &campo)
{
    return campo.isNull() ? QVariant::fromValue(nullptr) : campo.asVariant();
}

// Movement type and species: reprocessing and reclassification lots move
// under their own types when the company has them.
void movimento(TThreadLeitura &thread, TEtiqueta &etq)
{
    const db::Query &parametros = thread.estado.Q_Parametros;
    etq.tipoMovimento = thread.tipo_movimento.toDouble();
    const auto tipoDaEmpresa = [&](const char *coluna) {
        const QString valor = parametros.fieldByName(QString::fromLatin1(coluna)).asString();
        if (!valor.isEmpty())
            etq.tipoMovimento = valor.toDouble();
    };
    if (thread.operacao_lote == QLatin1String("RP")) {
        etq.especieMovimento = QStringLiteral("REP");
        tipoDaEmpresa("REPROCESSAMENTO");
    } else if (thread.operacao_lote == QLatin1String("RC")) {
        etq.especieMovimento = QStringLiteral("RCL");
        tipoDaEmpresa("RECLASSIFICACAO");
    } else {
        etq.especieMovimento = thread.v_especieMovimento;
    }
}

// The packaging tare: trolley, hook and liner come out again and the outer
// packaging goes back in, each step to the gram.
double taraEmbalagem(const TThreadLeitura &thread)
{
    double tara = ArredondarGrama(ArredondarGrama(thread.p_tara) - ArredondarGrama(thread.p_pesoCarretilha));
    tara = ArredondarGrama(tara - ArredondarGrama(thread.p_pesoGancheira));
    tara = ArredondarGrama(tara - ArredondarGrama(thread.peso_embalagem_agregado));
    return ArredondarGrama(tara + ArredondarGrama(thread.taraAgregada));
}

} // namespace

TEtiqueta PedidoEtiquetaCaixa(TThreadLeitura &thread, int n, const QString &b)
{
    const db::Query &detalhes = thread.Q_DetalhesProduto;
    const TEstadoEstacao &estado = thread.estado;
    const auto campo = [&detalhes](const char *nome) { return detalhes.fieldByName(QString::fromLatin1(nome)); };
    const bool dadosDoItem = thread.Operacao != QLatin1String("RE") && thread.Origem != QLatin1String("T");

    TEtiqueta etq;
    etq.geraLoteEntrada = false;
    etq.validaTesteira = false;
    etq.imprimeTesteira = true;
    etq.qtdEtiquetas = n;
    etq.numeroCaixa = b;
    etq.usaSpoolImpressora = false;
    etq.sqlFixaImpressao.clear();
    etq.atualizaPrateleira = false;
    etq.imprimeCodigoFabricaCodBar = estado.Q_Parametros.fieldByName(QStringLiteral("imprime_empresa")).asFloat() == 1;
    etq.codigoFabricaCodBar = thread.Q_LinhaProducao.fieldByName(QStringLiteral("codigo_fabrica")).asString();
    etq.codigoCliente = QVariant::fromValue(nullptr);
    etq.codigoProdutoSimilar = QVariant::fromValue(nullptr);
    etq.sequencialProdutoSimilar = QVariant::fromValue(nullptr);
    etq.dataProducao = thread.data_producao.toDateTime();
    etq.dataImpressa = thread.p_data;
    etq.OrdemProducaoGenerica = thread.generica == 0;
    etq.utilizaRendimento = thread.utiliza_rendimento.toDouble() == 1;
    etq.origemProcessoLinha = thread.v_origem;
    etq.operacaoProcessoTela = thread.Operacao;
    etq.numeroLote = thread.numero_lote.toDouble();
    etq.validaPeso = false;
    etq.pesoLiquido = thread.Peso_Gravar;
    etq.pesoPadraoReal = thread.vPesoPadraoReal;
    etq.pesoBruto = thread.Peso_Gravar + thread.taraAgregada;
    etq.qtdPcMinima = int(campo("qtd_minima_pecas").asInteger());
    etq.qtdPcMaxima = int(campo("qtd_maxima_pecas").asInteger());
    etq.unidadeMedidaProduto = campo("tipo_unidade_medida").asString();
    etq.idIdioma = thread.idioma_padrao;
    etq.idLayoutImpressao = thread.BuscarLayoutImpressao();
    etq.portaImpressora = estado.Q_ParametrosProducao.fieldByName(QStringLiteral("PORTA_IMPRESSORA_1")).asString();
    etq.validaPesoMinimoMaximo = false;
    etq.validaQtdMinima = false;
    etq.validaQtdMaxima = false;
    etq.pesoMinimo = thread.peso_minimo;
    etq.pesoMaximo = thread.peso_maximo;
    etq.codigoSif = QString::number(estado.codigoSIF.load());
    etq.idParametroLote = thread.parametro_lote;
    etq.tipoEmbalagem = 1;
    movimento(thread, etq);
    etq.validaTara = false;
    etq.tara = taraEmbalagem(thread);
    etq.taraEmbalagem = thread.tara_embalagem;
    etq.taraCaixa = thread.peso_embalagem_externa;
    etq.idLinhaProducao = thread.vLinhaProducao;
    etq.producao = 0;
    etq.reimpressao = 0;
    etq.reprocessamento = 0;
    etq.reclassificacao = 0;
    etq.idLoteAnteriorRep = QVariant::fromValue(nullptr);

    const QVariant validade = ValidadeCaixa(thread);
    if (validade.isNull())
        throw std::runtime_error("Produto sem validade.");
    etq.dataValidade = validade.toDateTime();
    const db::Field abate = campo("data_abate");
    etq.dataAbate = dadosDoItem && !abate.isNull() ? QVariant(abate.asDateTime()) : QVariant::fromValue(nullptr);
    const double congelamento = campo("dias_congelamento").asFloat();
    etq.dataCongelamento = dadosDoItem && congelamento > 0
                               ? QVariant(thread.p_data.addDays(qint64(congelamento)))
                               : QVariant::fromValue(nullptr);
    etq.sexo = dadosDoItem ? nuloOuValor(campo("sexo")) : QVariant::fromValue(nullptr);
    etq.idOrdemVenda = nuloOuValor(campo("ID_ORDEM_VENDA"));
    etq.idTabelaPcp = nuloOuValor(campo("ID_TABELA_PCP"));
    etq.idItemTabelaPcp = nuloOuValor(campo("ID_ITEM_TABELA_PCP"));
    etq.idLocalProducao = QVariant::fromValue(nullptr);
    etq.sequencialProduto = campo("sequencial_produto").asFloat();
    etq.codigoProduto = campo("codigo_produto").asString();
    etq.validaPcPrdRastreabilidade = thread.utilizaControlePC;
    etq.nomeTerminal = estado.estacao;

    const db::Query &processo = estado.Q_Processo;
    if (processo.isActive()) {
        etq.idProcesso = processo.fieldByName(QStringLiteral("ID_PROCESSO")).asFloat();
        etq.agruparProcesso = processo.fieldByName(QStringLiteral("AGRUPAR")).asString();
        etq.utilizaProcessoProducao = processo.fieldByName(QStringLiteral("POSSUI_PROCESSO_IRMAO")).asFloat() > 1;
    }
    etq.dataBaseName.clear();
    return etq;
}
