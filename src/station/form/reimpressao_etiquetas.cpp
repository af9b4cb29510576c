#include "station/form/reimpressao_etiquetas.h"

#include "db/query.h"
#include "labels/impressao_segunda_via.h"
#include "labels/pedido_guardado.h"
#include "labels/segunda_via.h"
#include "station/form/estado_estacao.h"
#include "station/box/mensagens_erro.h"

#include <QDateTime>
#include <algorithm>

namespace {

QVariant nuloOuValor(const db::Field &campo)
{
    return campo.isNull() ? QVariant::fromValue(nullptr) : campo.asVariant();
}

// A box whose label failed before its request was kept: every value from the
// lot entry as it was recorded, the layout as the box's own (the order
// item's, else the product's active one).
TEtiqueta PedidoDoLoteEntrada(TEstadoEstacao &estado, qint64 idLoteEntrada)
{
    db::Query lote;
    lote.addLine(QStringLiteral("select le.*, p.codigo_produto, p.tara_producao, lp.codigo_fabrica, lp.codigo_empresa, "
                                "case when i.id_item_tabela_pcp is not null then coalesce(case when le.especie_movimento = 'REP' and :layout_reprocesso = 1 then i.id_layout_exp_reprocesso else i.id_layout_exp end, 0) "
                                "when coalesce(l.ativo, 0) = 0 then 0 else coalesce(m.id_layout_exp, 0) end layout "
                                "from talvo_pcp.lote_entrada le "
                                "join talvo_ven.produto p on p.sequencial_produto = le.sequencial_produto "
                                "left join talvo_pcp.item_tabela_pcp i on i.id_item_tabela_pcp = le.id_item_tabela_pcp "
                                "left join talvo_mat.material m on m.codigo_material = p.codigo_material "
                                "left join talvo_ven.layout_exp l on l.id_layout_exp = m.id_layout_exp "
                                "left join talvo_pcp.linha_producao lp on lp.id_linha_producao = le.id_linha_producao "
                                "where le.id_lote_entrada = :id_lote_entrada"));
    lote.paramByName(QStringLiteral("layout_reprocesso"))
        .setAsInteger(estado.Q_Parametros.fieldByName(QStringLiteral("informar_layout_reprocesso")).asInteger());
    lote.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(double(idLoteEntrada));
    lote.open();
    if (lote.isEmpty())
        throw std::runtime_error(QStringLiteral("Lote de entrada %1 não encontrado.").arg(idLoteEntrada).toStdString());
    const auto campo = [&lote](const char *nome) { return lote.fieldByName(QString::fromLatin1(nome)); };

    TEtiqueta etq;
    etq.numeroCaixa = campo("numero_caixa").asString();
    etq.idLayoutImpressao = campo("layout").asFloat();
    etq.idLinhaProducao = campo("id_linha_producao").asFloat();
    etq.codigoEmpresa = nuloOuValor(campo("codigo_empresa"));
    etq.imprimeCodigoFabricaCodBar = estado.Q_Parametros.fieldByName(QStringLiteral("imprime_empresa")).asFloat() == 1;
    etq.codigoFabricaCodBar = campo("codigo_fabrica").asString();
    etq.idIdioma = nuloOuValor(campo("id_idioma"));
    etq.dataProducao = campo("data_producao").asDateTime();
    etq.dataImpressa = campo("data_impressa").asDateTime();
    etq.dataValidade = campo("data_validade").asDateTime();
    etq.dataAbate = nuloOuValor(campo("data_abate"));
    etq.dataCongelamento = nuloOuValor(campo("data_congelamento"));
    etq.sexo = nuloOuValor(campo("sexo"));
    etq.pesoLiquido = campo("peso").asFloat();
    etq.pesoPadraoReal = campo("peso_padrao_real").asFloat();
    // Gross weight as the station's grid shows it.
    const double taraProducao = campo("tara_producao").asFloat();
    etq.tara = campo("tara_total").asFloat();
    etq.pesoBruto = etq.pesoLiquido + (taraProducao != 0 ? taraProducao : etq.tara);
    etq.taraEmbalagem = campo("tara_embalagem").asFloat();
    etq.taraCaixa = campo("tara_caixa").asFloat();
    etq.qtdPC = int(campo("quantidade").asInteger());
    etq.sequencialProduto = campo("sequencial_produto").asFloat();
    etq.codigoProduto = campo("codigo_produto").asString();
    etq.tipoMovimento = campo("tipo_movimento").asFloat();
    etq.especieMovimento = campo("especie_movimento").asString();
    etq.tipoEmbalagem = nuloOuValor(campo("tipo_embalagem"));
    etq.idParametroLote = campo("id_parametro_lote").asFloat();
    etq.codigoSif = campo("codigo_sif").asString();
    etq.idOrdemVenda = nuloOuValor(campo("id_ordem_venda"));
    etq.idTabelaPcp = nuloOuValor(campo("id_tabela_pcp"));
    etq.idItemTabelaPcp = nuloOuValor(campo("id_item_tabela_pcp"));
    etq.idPallet = nuloOuValor(campo("id_pallet"));
    etq.idProcesso = campo("id_processo").asFloat();
    etq.codigoCliente = QVariant::fromValue(nullptr);
    etq.codigoProdutoSimilar = QVariant::fromValue(nullptr);
    etq.sequencialProdutoSimilar = QVariant::fromValue(nullptr);
    return etq;
}

// The ERROR_9992 rows of the day and line (0 = all lines) whose lot entry
// is not cancelled and whose second copy is in the given state.
QList<EtiquetaComFalha> EtiquetasDoDia(const QDate &dia, int idLinhaProducao, const QString &estadoSegundaVia)
{
    db::Query q;
    q.addLine(QStringLiteral("select min(pa.id_producao_automatica) id_producao_automatica, le.id_lote_entrada "
                             "from talvo_pcp.producao_automatica pa "
                             "join talvo_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada "
                             "where pa.mensagem_erro = :mensagem_erro "
                             "and pa.data_criacao >= :inicio and pa.data_criacao < :fim "
                             "and (:id_linha_producao = 0 or pa.id_linha_producao = :id_linha_producao) "
                             "and coalesce(le.cancelado, 0) = 0 and ") +
              estadoSegundaVia + QStringLiteral(" group by le.id_lote_entrada order by 1"));
    q.paramByName(QStringLiteral("mensagem_erro")).setAsString(mensagens_erro::ERROR_9992);
    q.paramByName(QStringLiteral("inicio")).setAsDateTime(QDateTime(dia, QTime(0, 0)));
    q.paramByName(QStringLiteral("fim")).setAsDateTime(QDateTime(dia.addDays(1), QTime(0, 0)));
    q.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(idLinhaProducao);
    q.open();
    QList<EtiquetaComFalha> etiquetas;
    for (q.first(); !q.eof(); q.next())
        etiquetas.append({q.fieldByName(QStringLiteral("id_producao_automatica")).asInteger(),
                          q.fieldByName(QStringLiteral("id_lote_entrada")).asInteger()});
    return etiquetas;
}

bool LayoutExiste(double idLayout)
{
    db::Query q;
    q.addLine(QStringLiteral("select 1 from talvo_ven.layout_exp where id_layout_exp = :id_layout_exp"));
    q.paramByName(QStringLiteral("id_layout_exp")).setAsFloat(idLayout);
    q.open();
    return !q.isEmpty();
}

// Why a kept request no longer tells the truth about its box: the lot entry
// was corrected since (weight, product, box number). Empty when it agrees.
QString DiferencaDoLote(const TEtiqueta &guardado, const TEtiqueta &lote)
{
    QStringList diferencas;
    if (qAbs(guardado.pesoLiquido - lote.pesoLiquido) > 0.0005)
        diferencas.append(QStringLiteral("peso %1 -> %2").arg(guardado.pesoLiquido).arg(lote.pesoLiquido));
    if (guardado.sequencialProduto != lote.sequencialProduto)
        diferencas.append(QStringLiteral("produto %1 -> %2").arg(guardado.codigoProduto, lote.codigoProduto));
    if (guardado.numeroCaixa != lote.numeroCaixa)
        diferencas.append(QStringLiteral("caixa %1 -> %2").arg(guardado.numeroCaixa, lote.numeroCaixa));
    return diferencas.join(QStringLiteral(", "));
}

// The label request of a lot entry printed again: the box's first label as
// it was kept while it agrees with the lot entry, else rebuilt from the lot
// entry; a layout deleted since gives way to the box's current one, when it
// has one. On the
// station's printer, under its name.
TEtiqueta PedidoSegundaVia(TEstadoEstacao &estado, qint64 idLoteEntrada)
{
    const TEtiqueta doLote = PedidoDoLoteEntrada(estado, idLoteEntrada);
    std::optional<TEtiqueta> guardado = PedidoEtiquetaGuardado(idLoteEntrada);
    if (guardado) {
        const QString diferenca = DiferencaDoLote(*guardado, doLote);
        if (!diferenca.isEmpty()) {
            estado.Monitoragem(QStringLiteral("Lote de entrada %1 corrigido desde a primeira etiqueta (%2): "
                                              "a 2ª via sai com os valores do lote de entrada.")
                                   .arg(idLoteEntrada)
                                   .arg(diferenca));
            guardado.reset();
        }
    }
    TEtiqueta etq = guardado ? *std::move(guardado) : doLote;
    if (guardado && !LayoutExiste(etq.idLayoutImpressao) && LayoutExiste(doLote.idLayoutImpressao)) {
        estado.Monitoragem(QStringLiteral("Layout %1 da etiqueta guardada do lote de entrada %2 não existe mais: "
                                          "a 2ª via usa o layout atual (%3).")
                               .arg(etq.idLayoutImpressao, 0, 'f', 0)
                               .arg(idLoteEntrada)
                               .arg(doLote.idLayoutImpressao, 0, 'f', 0));
        etq.idLayoutImpressao = doLote.idLayoutImpressao;
    }
    if (qint64(etq.idLayoutImpressaoSecundaria) > 0 && !LayoutExiste(etq.idLayoutImpressaoSecundaria))
        etq.idLayoutImpressaoSecundaria = 0;
    etq.geraLoteEntrada = false;
    etq.validaTesteira = false;
    etq.imprimeTesteira = true;
    etq.atualizaPrateleira = false;
    etq.usaSpoolImpressora = false;
    etq.seta2ViaImpressa = true;
    etq.idMotivoSegundaVia = QVariant::fromValue(nullptr);
    etq.qtdEtiquetas = 1;
    etq.idLoteEntrada = double(idLoteEntrada);
    etq.portaImpressora = estado.Q_ParametrosProducao.fieldByName(QStringLiteral("PORTA_IMPRESSORA_1")).asString().trimmed();
    etq.nomeTerminal = estado.estacao;
    return etq;
}

} // namespace

QList<EtiquetaComFalha> EtiquetasComFalha(const QDate &dia, int idLinhaProducao)
{
    return EtiquetasDoDia(dia, idLinhaProducao, QStringLiteral("coalesce(le.segunda_via, 0) = 0"));
}

int ResultadoReimpressao::contar(ReimpressaoCaixa::Resultado resultado) const
{
    return int(std::count_if(caixas.begin(), caixas.end(),
                             [resultado](const ReimpressaoCaixa &c) { return c.resultado == resultado; }));
}

ResultadoReimpressao ReimprimirEtiquetas(TEstadoEstacao &estado, const QList<EtiquetaComFalha> &etiquetas)
{
    using R = ReimpressaoCaixa::Resultado;
    ResultadoReimpressao resultado;
    int falhasSeguidas = 0;
    for (qsizetype i = 0; i < etiquetas.size(); ++i) {
        if (falhasSeguidas >= ResultadoReimpressao::FalhasSeguidasParaParar) {
            resultado.naoTentadas = int(etiquetas.size() - i);
            estado.Monitoragem(ResultadoReimpressao::ImpressoraNaoResponde.arg(resultado.aindaOferecidas()));
            break;
        }
        const qint64 id = etiquetas[i].idLoteEntrada;
        const segunda_via::TSegundaVia copia =
            segunda_via::ImprimirSegundaVia(id, [&estado, id] { return PedidoSegundaVia(estado, id); });
        const ReimpressaoCaixa caixa{etiquetas[i], copia.numeroCaixa.isEmpty() ? QString::number(id) : copia.numeroCaixa,
                                     copia.resultado, copia.motivo};
        falhasSeguidas = caixa.resultado == R::NaoImpressa || caixa.resultado == R::Incerta ? falhasSeguidas + 1 : 0;
        const QString qual = QStringLiteral("caixa %1 (lote de entrada %2)").arg(caixa.numeroCaixa).arg(caixa.etiqueta.idLoteEntrada);
        switch (caixa.resultado) {
        case R::Impressa:
            estado.Monitoragem(QStringLiteral("Etiqueta da %1 impressa novamente (2ª via).").arg(qual));
            break;
        case R::Indisponivel:
            estado.Monitoragem(QStringLiteral("Etiqueta da %1 não impressa: já impressa de novo em outra execução ou lote cancelado.").arg(qual));
            break;
        case R::NaoImpressa:
            estado.Monitoragem(QStringLiteral("ERRO: etiqueta da %1 não impressa novamente: %2").arg(qual, caixa.motivo));
            break;
        case R::Incerta:
            estado.Monitoragem(QStringLiteral("ERRO: etiqueta da %1 talvez impressa (2ª via incerta, a confirmar pelo supervisor): %2").arg(qual, caixa.motivo));
            break;
        }
        resultado.caixas.append(caixa);
    }
    return resultado;
}

int ResultadoReimpressao::aindaOferecidas() const
{
    return naoTentadas + contar(ReimpressaoCaixa::Resultado::NaoImpressa);
}

QList<EtiquetaComFalha> EtiquetasIncertas(const QDate &dia, int idLinhaProducao)
{
    return EtiquetasDoDia(dia, idLinhaProducao, QStringLiteral("coalesce(le.segunda_via, 0) in (2, 3)"));
}

bool DecidirSegundaViaIncerta(TEstadoEstacao &estado, qint64 idLoteEntrada, DecisaoIncerta decisao)
{
    const bool feita = decisao == DecisaoIncerta::Liberar ? segunda_via::LiberarIncerta(idLoteEntrada)
                                                          : segunda_via::ConfirmarIncerta(idLoteEntrada, estado.estacao);
    if (feita)
        estado.Monitoragem(decisao == DecisaoIncerta::Liberar
                               ? QStringLiteral("2ª via incerta do lote de entrada %1 liberada: volta a ser oferecida.").arg(idLoteEntrada)
                               : QStringLiteral("2ª via incerta do lote de entrada %1 confirmada como impressa.").arg(idLoteEntrada));
    return feita;
}
