#include "labels/gera_etiqueta_testeira.h"

#include "db/field.h"
#include "db/placeholder_scanner.h"
#include "db/query.h"
#include "host/database_routines.h"
#include "labels/parametros_etiqueta.h"

#include <functional>

namespace {

// An unassigned number counts as 0; a null one cannot become a number and
// fails the rendering.
QVariant Numero(const QVariant &valor)
{
    if (!valor.isValid())
        return 0.0;
    return db::variantToDouble(valor);
}

QVariant Texto(const QVariant &valor)
{
    return valor.isNull() ? valor : QVariant(valor.toString());
}

} // namespace

TParametrosEtiquetaList TGeraEtiquetaTesteira::ParametrosLayout(const QString &sqlLayout)
{
    TParametrosEtiquetaList lista = ParametrosDeclarados(db::scanPlaceholders(sqlLayout).names, false);
    if (db::Query *adicionais = etiqueta.Q_ParametrosAdicionais) {
        for (adicionais->first(); !adicionais->eof(); adicionais->next())
            lista.Add({adicionais->fieldByName(QStringLiteral("parametro")).asString(),
                       adicionais->fieldByName(QStringLiteral("valor")).asString(), ftString});
    }
    return lista;
}

TParametrosEtiquetaList TGeraEtiquetaTesteira::ParametrosCampoACampo(const QStringList &declarados)
{
    return ParametrosDeclarados(declarados, true);
}

// The values a layout's statement may ask for. An entry is added only when
// the statement declares that name (letter case ignored), in this order. The
// two layout kinds differ in a few names and in how some values are given.
TParametrosEtiquetaList TGeraEtiquetaTesteira::ParametrosDeclarados(const QStringList &declarados, bool campoACampo)
{
    TParametrosEtiquetaList lista;
    auto adicionar = [&](const QString &nome, TFieldType tipo, const std::function<QVariant()> &valor) {
        if (declarados.contains(nome, Qt::CaseInsensitive))
            lista.Add({nome, valor(), tipo});
    };
    // The field-by-field kind falls back to the request's company also when
    // the line has none.
    auto empresaLinha = [this, campoACampo]() -> QVariant {
        if (etiqueta.idLinhaProducao != 0) {
            const QVariant empresa =
                BuscaValor(QStringLiteral("TALVO_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                           QStringLiteral("ID_LINHA_PRODUCAO"), etiqueta.idLinhaProducao);
            if (!campoACampo || !empresa.toString().trimmed().isEmpty())
                return empresa;
        }
        return etiqueta.codigoEmpresa;
    };
    const bool novo = !campoACampo;
    const bool interna = etiqueta.etiquetaInterna;
    const TEtiqueta &e = etiqueta;

    adicionar(QStringLiteral("ID_LOTE_ENTRADA"), ftFloat, [&] { return e.idLoteEntrada; });
    adicionar(QStringLiteral("NUMERO_CAIXA"), ftString, [&] { return QVariant(e.numeroCaixa); });
    adicionar(QStringLiteral("ID_IDIOMA"), ftFloat, [&] { return e.idIdioma; });
    adicionar(QStringLiteral("MAQUINA"), ftString, [] {
        return Texto(BuscaValor(QStringLiteral("TALVO_PCP.PARAMETRO_BALANCA"), QStringLiteral("ID_PARAMETRO_BALANCA"),
                                QStringLiteral("upper(ESTACAO)"), NomeEstacao().toUpper()));
    });
    adicionar(QStringLiteral("DATA_IMPRESSA"), ftDateTime, [&] { return QVariant(e.dataImpressa); });
    adicionar(QStringLiteral("DATA_PRODUCAO"), ftDateTime, [&] { return QVariant(e.dataProducao); });
    if (novo)
        adicionar(QStringLiteral("DATA"), ftDateTime, [&] { return QVariant(e.dataProducao); });
    adicionar(QStringLiteral("PESO"), ftFloat, [&] { return QVariant(e.pesoLiquido); });
    adicionar(QStringLiteral("NUMERO_LOTE"), ftFloat, [&] { return QVariant(e.numeroLote); });
    adicionar(QStringLiteral("DATA_VALIDADE"), ftDateTime, [&] {
        return campoACampo ? QVariant(QDateTime(e.dataValidade.date(), QTime(0, 0))) : QVariant(e.dataValidade);
    });
    adicionar(QStringLiteral("QUANTIDADE"), ftFloat, [&] { return QVariant(double(e.qtdPC)); });
    adicionar(QStringLiteral("CODIGO_PRODUTO"), ftString, [&] { return QVariant(e.codigoProduto); });
    adicionar(QStringLiteral("TARA_CAIXA"), ftFloat, [&] { return QVariant(e.taraCaixa); });
    adicionar(QStringLiteral("TARA_EMBALAGEM"), ftFloat, [&] { return QVariant(e.taraEmbalagem); });
    adicionar(QStringLiteral("PESO_BRUTO"), ftFloat, [&] { return QVariant(e.pesoBruto); });
    adicionar(QStringLiteral("PESO_LIQUIDO"), ftFloat, [&] { return QVariant(e.pesoLiquido); });
    adicionar(QStringLiteral("SEQUENCIAL_PRODUTO"), ftFloat, [&] { return QVariant(e.sequencialProduto); });
    adicionar(QStringLiteral("CODIGO_EMPRESA"), ftFloat, empresaLinha);
    if (campoACampo || !interna)
        adicionar(QStringLiteral("EMPRESA"), ftFloat, empresaLinha);
    adicionar(QStringLiteral("CLIENTE"), ftFloat, [&] { return e.codigoCliente; });
    adicionar(QStringLiteral("CODIGO_FABRICA"), ftString, [&] { return QVariant(e.codigoFabricaCodBar); });
    adicionar(QStringLiteral("PRODUTO_SIMILAR"), ftString, [&] { return Texto(e.codigoProdutoSimilar); });
    // The station has no similar product's sequence and hands over null,
    // which binds null instead of failing every label.
    adicionar(QStringLiteral("SEQUENCIAL_PRODUTO_SIMILAR"), ftFloat, [&] {
        const QVariant &sequencial = e.sequencialProdutoSimilar;
        const bool nulo = sequencial.isValid() && sequencial.isNull();
        return campoACampo && !nulo ? Numero(sequencial) : sequencial;
    });
    adicionar(QStringLiteral("ID_CARCACA_PESAGEM"), ftFloat,
              [&] { return campoACampo ? Numero(e.idCarcacaPesagem) : e.idCarcacaPesagem; });
    adicionar(QStringLiteral("CRACHA"), ftString, [&] { return QVariant(e.cracha); });
    adicionar(QStringLiteral("DATA_ABATE"), ftDateTime, [&] { return e.dataAbate; });
    adicionar(QStringLiteral("EMPRESA_CONECTADA"), ftFloat, [] { return QVariant(double(EmpresaAtual())); });
    adicionar(QStringLiteral("ID_PALLET"), ftFloat, [&] { return e.idPallet; });
    adicionar(QStringLiteral("ID_GANCHEIRA"), ftFloat, [&] { return e.idGancheira; });
    adicionar(QStringLiteral("BANDA"), ftInteger, [&] { return QVariant(e.banda); });
    // A layout that marks second copies asks for this.
    adicionar(QStringLiteral("SEGUNDA_VIA"), ftInteger, [&] { return QVariant(e.seta2ViaImpressa ? 1 : 0); });
    if (campoACampo)
        return lista;
    adicionar(QStringLiteral("RASTREABILIDADE"), ftString, [&] { return QVariant(e.rastreabilidade); });
    adicionar(QStringLiteral("ID_TABELA_PCP"), ftFloat, [&] { return e.idTabelaPcp; });
    adicionar(QStringLiteral("ID_ITEM_TABELA_PCP"), ftFloat, [&] { return e.idItemTabelaPcp; });
    if (interna) {
        adicionar(QStringLiteral("REPRESENTANTE"), ftInteger, [&] { return QVariant(quantidadeEtiquetasInternas); });
        adicionar(QStringLiteral("QUANTIDADE_ETIQUETAS"), ftInteger,
                  [&] { return QVariant(quantidadeEtiquetasInternas); });
        adicionar(QStringLiteral("EMPRESA"), ftString, [&] { return QVariant(e.codigoProduto); });
        adicionar(QStringLiteral("CODIGO_BARRA"), ftString, [&] { return QVariant(e.codigoBarrasEtiquetaInterna); });
    }
    return lista;
}
