#include "labels/gera_etiqueta_testeira.h"

#include "db/field.h"
#include "db/query.h"
#include "host/database_routines.h"
#include "host/rastreio_origem.h"
#include "labels/consultas_validacao.h"
#include "labels/formato_numero.h"
#include "labels/texto_campo.h"
#include "labels/vinculo_parametro.h"
#include "platform/format_settings.h"

#include <functional>

namespace {

QString TextoVariante(const QVariant &valor)
{
    if (valor.isNull())
        return QString();
    bool numero = false;
    const double n = valor.toDouble(&numero);
    return numero ? TextoNumero(n) : valor.toString();
}

QString TextoData(const QDateTime &data)
{
    return data.date().toString(platform::shortDateFormat());
}

// A look-up that counts any failure as "not found".
QVariant BuscaOuNulo(const std::function<QVariant()> &busca)
{
    try {
        return busca();
    } catch (const std::exception &) {
        return QVariant();
    }
}

} // namespace

void TGeraEtiquetaTesteira::FalharValidacao(const QString &texto, int tamanho)
{
    validouEtq = false;
    mensagem.Preparar(texto, tamanho, true);
    MostrarMensagem();
}

// Rules in their fixed order; each failure clears validouEtq and shows its
// message. Later rules run only while the label is valid, except the return
// balance, which always runs for return labels.
void TGeraEtiquetaTesteira::ValidarEtiqueta()
{
    const TEtiqueta &e = etiqueta;
    const QDateTime agora = DataHoraServidor();
    const bool retorno = e.etiquetaRetornoMateriaPrima;

    if (e.validaPcPrdRastreabilidade)
        ValidarRastreabilidade();

    if (e.origemProcessoLinha == QLatin1String("T")) {
        if (validouEtq && e.imprimeCodigoFabricaCodBar && e.codigoFabricaCodBar.isEmpty())
            FalharValidacao(QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de "
                                           "Produção! Linha código => ") +
                                TextoNumero(e.idLinhaProducao),
                            20);
    } else if (e.operacaoProcessoTela != QLatin1String("RE") && e.operacaoProcessoTela != QLatin1String("RP")) {
        ValidarOrdemItem();
    }

    if (validouEtq && e.validarDataValidade) {
        try {
            db::Query q(dataBaseNameThread);
            q.addLines({
                "SELECT /*PRG #8214*/ NVL(dias_futuros_estoque,0) dias_futuros_estoque ",
                "  FROM talvo_ven.produto pr, talvo_mat.almoxarifado a, ",
                "       talvo_mat.parametro_materiais p ",
                " WHERE p.codigo_empresa = a.codigo_empresa ",
                "   AND a.codigo_almoxarifado = pr.codigo_almoxarifado ",
                "   AND pr.codigo_produto = :codigo_produto ",
            });
            q.paramByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
            q.open();
            if (!q.isEmpty()) {
                const QDate limite = agora.date().addDays(q.fieldByName(QStringLiteral("dias_futuros_estoque")).asInteger());
                if (limite < e.dataProducao.date())
                    FalharValidacao(QStringLiteral("Data de Produção(") + TextoData(e.dataProducao) +
                                        QStringLiteral(") inválida!!") + QStringLiteral("\r") +
                                        QStringLiteral("A maior data possível setada nos parâmetros de Materiais "
                                                       "(parâmetro \"Dias Futuro Estoque\") é ") +
                                        limite.toString(platform::shortDateFormat()) + QStringLiteral(".") +
                                        QStringLiteral("\r") +
                                        QStringLiteral("Altere o parâmetro ou modifique a data de produção na Ordem "
                                                       "de Produção."),
                                    20);
            }
        } catch (const std::exception &) {
        }
    }

    if (validouEtq && e.dataValidade < agora)
        FalharValidacao(QStringLiteral("Data de Validade(") + TextoData(e.dataValidade) + QStringLiteral(") inválida!!"),
                        20);

    const bool desossa = e.utilizaRendimento && e.origemProcessoLinha == QLatin1String("D");
    if (validouEtq && desossa && e.operacaoProcessoTela != QLatin1String("RE"))
        ValidarOrdemIniciada();

    if (validouEtq && desossa && e.producao == 1) {
        try {
            db::Query q(dataBaseNameThread);
            q.addLines({
                "SELECT /*PRG #8214*/ 1 ",
                "  FROM talvo_ven.produto p, talvo_pcp.grupo g, talvo_pcp.familia f, ",
                "       talvo_pcp.familia_materia_prima mp, talvo_mat.material m, ",
                "       talvo_ven.produto pmp ",
                " WHERE p.sequencial_produto = :sequencial_produto ",
                "   AND p.id_grupo = g.id_grupo ",
                "   AND g.id_familia = f.id_familia ",
                "   AND f.id_familia = mp.id_familia ",
                "   AND mp.codigo_material = m.codigo_material ",
                "   AND m.codigo_material = pmp.codigo_material ",
            });
            q.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(e.sequencialProduto);
            q.open();
            if (q.isEmpty())
                FalharValidacao(QStringLiteral("Rendimento ativado!!!\rProduto ") + e.codigoProduto.trimmed() +
                                    QStringLiteral(" não possui \"parâmetro de rendimento\" cadastrado.") +
                                    QStringLiteral("\r") + QStringLiteral("Processo abortado!"),
                                25);
        } catch (const std::exception &) {
        }
    }

    // A database error here ends the run.
    if (validouEtq && !e.idRastreioOrigem.isNull()) {
        TRastreioOrigem rastreio;
        CarregaRastreioOrigem(rastreio, db::variantToDouble(e.idRastreioOrigem));
        const double peso = retorno ? e.pesoRetornoMateriaPrima : e.pesoLiquido;
        if (rastreio.unidadeMedida.toUpper() == QLatin1String("KG") && peso > rastreio.saldoProduzir)
            FalharValidacao(QStringLiteral("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: ") +
                                FormatarNumero(rastreio.pesoRecepcionado, QStringLiteral("#####0.00")) +
                                QStringLiteral(" Kg, Quantidade Produzida ") +
                                FormatarNumero(rastreio.pesoProduzido, QStringLiteral("#####0.00")) +
                                QStringLiteral(" Kg. Ordem de Recebimento ") +
                                TextoNumero(rastreio.idOrdemRecebimento) + QStringLiteral(" de ") +
                                TextoData(rastreio.dataRecebimento) + QStringLiteral(" ID. Rastreio: ") +
                                TextoVariante(e.idRastreioOrigem),
                            18);
    }

    if (validouEtq && retorno)
        ValidarOrdemIniciada();

    if (retorno)
        ValidarSaldoRetorno();
}

void TGeraEtiquetaTesteira::ValidarRastreabilidade()
{
    const TEtiqueta &e = etiqueta;
    double restante = 0;
    QString textoRestante;
    try {
        db::Query q(dataBaseNameThread);
        MontarConsultaRastreabilidade(q);
        q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(e.codigoProduto);
        VincularDouble(q.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")), e.idItemTabelaPcp);
        q.open();
        if (!q.isEmpty()) {
            restante = q.fieldByName(QStringLiteral("QUANTIDADE_PC_RESTANTE")).asFloat();
            textoRestante = TextoCampo(q.fieldByName(QStringLiteral("QUANTIDADE_PC_RESTANTE")));
        }
    } catch (const std::exception &) {
        validouEtq = false;
        return;
    }
    auto mensagemPecas = [&](int pecas) {
        return QStringLiteral("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (") +
               QString::number(pecas) + QStringLiteral(") ultrapassou a quantidade restante possível(") +
               textoRestante + QStringLiteral(") em Relação a Matéria Prima que Entrou na Produção!");
    };
    if (e.etiquetaRetornoMateriaPrima && restante < e.qtdEtiquetas)
        FalharValidacao(mensagemPecas(e.qtdEtiquetas), 18);
    else if (restante < e.qtdPC)
        FalharValidacao(mensagemPecas(e.qtdPC), 18);
}

// Order, lot, product, pieces, tare, weight, item state, generic order,
// language and weight range.
void TGeraEtiquetaTesteira::ValidarOrdemItem()
{
    const TEtiqueta &e = etiqueta;
    const QVariant ordem = BuscaOuNulo([&] {
        return BuscaValor(QStringLiteral("TALVO_PCP.TABELA_PCP"), QStringLiteral("ID_TABELA_PCP"),
                          QStringLiteral("ID_TABELA_PCP"), e.idTabelaPcp);
    });
    const QVariant lote = BuscaOuNulo([&] {
        return BuscaValor(QStringLiteral("TALVO_PCP.PARAMETRO_LOTE"), QStringLiteral("Numero_Lote"),
                          QStringLiteral("Numero_Lote"), e.numeroLote);
    });
    if (validouEtq && ordem.isNull())
        FalharValidacao(QStringLiteral("Ordem de Produção não informada!\rÉ necessário Informar!"), 24);
    if (validouEtq && lote.isNull())
        FalharValidacao(QStringLiteral("Informe o Lote!"), 35);
    if (validouEtq && e.codigoProduto.trimmed().isEmpty())
        FalharValidacao(QStringLiteral("Informe o Produto!"), 35);
    if (validouEtq && e.qtdPC == 0)
        FalharValidacao(QStringLiteral("Informe a Quantidade de Peças!"), 35);
    if (validouEtq && e.validaTara && e.tara < 0)
        FalharValidacao(QStringLiteral("Tara inválida, não pode ser negativa!"), 30);
    if (validouEtq && e.validaPeso && e.pesoLiquido == 0)
        FalharValidacao(QStringLiteral("Peso inválido!\rPeso 0(zerado)!"), 30);
    if (validouEtq && e.validaQtdMinima && e.qtdPC < e.qtdPcMinima)
        FalharValidacao(QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: ") +
                            QString::number(e.qtdPcMinima) + QStringLiteral(" )"),
                        20);
    if (validouEtq && e.validaQtdMaxima && e.qtdPC > e.qtdPcMaxima)
        FalharValidacao(QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: ") +
                            QString::number(e.qtdPcMaxima) + QStringLiteral(" )"),
                        20);
    if (validouEtq)
        ValidarSituacaoItem();
    if (validouEtq && e.OrdemProducaoGenerica)
        ValidarOrdemGenerica();
    if (validouEtq && e.validaIdiomaProduto) {
        const QVariant descricao = BuscaOuNulo([&] {
            // The language is a number of the request; written as one.
            return BuscaValor(QStringLiteral("TALVO_VEN.PRODUTO_PCP"), QStringLiteral("DESCRICAO"),
                              QStringLiteral("SEQUENCIAL_PRODUTO"), e.sequencialProduto,
                              QStringLiteral("ID_IDIOMA = ") + TextoNumero(db::variantToDouble(e.idIdioma)));
        });
        if (descricao.isNull())
            FalharValidacao(QStringLiteral("Idioma não cadastrado para o produto selecionado!"), 20);
    }
    if (validouEtq && e.validaPesoMinimoMaximo && (e.pesoLiquido > e.pesoMaximo || e.pesoLiquido < e.pesoMinimo))
        FalharValidacao(QStringLiteral("Peso inválido!\rDeve estar entre ") +
                            FormatarNumero(e.pesoMinimo, QStringLiteral("0.000 Kg")) + QStringLiteral(" e ") +
                            FormatarNumero(e.pesoMaximo, QStringLiteral("0.000 Kg")),
                        23);
}

void TGeraEtiquetaTesteira::ValidarSituacaoItem()
{
    const TEtiqueta &e = etiqueta;
    try {
        db::Query q(dataBaseNameThread);
        q.addLines({
            " SELECT /*PRG #8214*/ i.situacao ,",
            "i.quantidade_produzida",
            "FROM talvo_pcp.item_tabela_pcp i,",
            "talvo_ven.produto p",
            "WHERE i.sequencial_produto = p.sequencial_produto",
            "AND i.id_item_tabela_pcp = :id_item_tabela_pcp",
            "AND p.codigo_produto     = :codigo_produto",
        });
        VincularDouble(q.paramByName(QStringLiteral("id_item_tabela_pcp")), e.idItemTabelaPcp);
        q.paramByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
        q.open();
        const QString situacao = q.fieldByName(QStringLiteral("situacao")).asString();
        if (situacao == QLatin1String("P"))
            FalharValidacao(QStringLiteral("Item em Pausa!"), 35);
        else if (situacao == QLatin1String("C"))
            FalharValidacao(QStringLiteral("Item já concluído!"), 35);
        else if (q.fieldByName(QStringLiteral("quantidade_produzida")).asFloat() > 0)
            FalharValidacao(QStringLiteral("Operação não permitida! Já existe lançamento de produção manual para este "
                                           "produto ") +
                                e.codigoProduto + QStringLiteral(" e OP ") + TextoVariante(e.idTabelaPcp) +
                                QStringLiteral(" !"),
                            18);
    } catch (const std::exception &erro) {
        FalharValidacao(QString::fromUtf8(erro.what()), 12);
    }
}

// A generic order closes its item once this label passes the programmed
// quantity and its tolerance; only a return label is refused for it.
void TGeraEtiquetaTesteira::ValidarOrdemGenerica()
{
    const TEtiqueta &e = etiqueta;
    try {
        db::Query q(dataBaseNameThread);
        q.addLines({
            " SELECT /*PRG #8214*/ COUNT(1) quantidade, ",
            "SUM(l.peso) peso, ",
            "i.situacao, ",
            "i.quantidade_produzir + ((i.quantidade_produzir * nvl(i.tolerancia,0))/100) quantidade_produzir ",
            "FROM talvo_ven.produto p, ",
            "talvo_pcp.lote_entrada l, ",
            "talvo_pcp.item_tabela_pcp i ",
            "WHERE l.id_tabela_pcp      = i.id_tabela_pcp ",
            "AND p.sequencial_produto = l.sequencial_produto ",
            "AND p.sequencial_produto = i.sequencial_produto ",
            "AND l.id_tabela_pcp      = :id_tabela_pcp ",
            "AND p.codigo_produto     = :codigo_produto ",
            "AND l.id_item_tabela_pcp = :id_item_tabela_pcp ",
            "AND i.id_item_tabela_pcp = :id_item_tabela_pcp ",
            " GROUP BY i.situacao, ",
            "i.quantidade_produzir, ",
            "i.tolerancia ",
        });
        VincularDouble(q.paramByName(QStringLiteral("id_tabela_pcp")), e.idTabelaPcp);
        VincularDouble(q.paramByName(QStringLiteral("id_item_tabela_pcp")), e.idItemTabelaPcp);
        q.paramByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
        q.open();
        if (q.fieldByName(QStringLiteral("situacao")).asString() != QLatin1String("A"))
            return;
        const bool retorno = e.etiquetaRetornoMateriaPrima;
        const double total =
            e.unidadeMedidaProduto != QLatin1String("U")
                ? q.fieldByName(QStringLiteral("peso")).asFloat() + (retorno ? e.pesoRetornoMateriaPrima : e.pesoLiquido)
                : q.fieldByName(QStringLiteral("quantidade")).asFloat() + (retorno ? e.qtdEtiquetas : 1);
        if (q.fieldByName(QStringLiteral("quantidade_produzir")).asFloat() >= total)
            return;
        db::Query fecha(dataBaseNameThread);
        fecha.addLines({
            " update /*PRG #8214*/ talvo_pcp.item_tabela_pcp ",
            "set situacao = 'C' ",
            "where id_item_tabela_pcp = :id_item_tabela_pcp ",
            "and sequencial_produto = :sequencial_produto ",
        });
        VincularDouble(fecha.paramByName(QStringLiteral("id_item_tabela_pcp")), e.idItemTabelaPcp);
        fecha.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(e.sequencialProduto);
        fecha.execSql();
        if (retorno)
            FalharValidacao(QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"), 35);
    } catch (const std::exception &) {
    }
}

void TGeraEtiquetaTesteira::ValidarOrdemIniciada()
{
    try {
        db::Query q(dataBaseNameThread);
        q.addLine(QStringLiteral("SELECT /*PRG #8214*/ substr(pkg_historico_horas_tabela_pcp.situacao_tabela_pcp("
                                 ":id_tabela_pcp),1,30) situacao FROM dual"));
        VincularDouble(q.paramByName(QStringLiteral("id_tabela_pcp")), etiqueta.idTabelaPcp);
        q.open();
        if (q.fieldByName(QStringLiteral("situacao")).asString() != QLatin1String("Iniciada"))
            FalharValidacao(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25);
    } catch (const std::exception &) {
    }
}

void TGeraEtiquetaTesteira::ValidarSaldoRetorno()
{
    const TEtiqueta &e = etiqueta;
    try {
        db::Query q(dataBaseNameThread);
        MontarConsultaSaldoRetorno(q);
        VincularDouble(q.paramByName(QStringLiteral("ID_TABELA_PCP")), e.idTabelaPcp);
        q.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(e.sequencialProduto);
        q.open();
        if (q.isEmpty())
            return;
        const double saldo = q.fieldByName(QStringLiteral("SALDO_RETORNO")).asFloat();
        if (saldo - e.pesoRetornoMateriaPrima < 0)
            FalharValidacao(QStringLiteral("Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta "
                                           "operação é necessário que exista ao menos ") +
                                FormatarNumero(e.pesoRetornoMateriaPrima - saldo, QStringLiteral("#,##0.000")) +
                                QStringLiteral("Kg lançados na Entrada da Produção !"),
                            25);
    } catch (const std::exception &) {
    }
}
