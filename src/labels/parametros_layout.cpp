#include "labels/gera_etiqueta_testeira.h"

#include "db/placeholder_scanner.h"
#include "db/query.h"
#include "host/database_routines.h"
#include "labels/parametros_etiqueta.h"

#include <functional>

// The values a layout's statement may ask for. An entry is added only when
// the statement declares that name (letter case ignored), in this order;
// after them come the request's additional parameters, whatever the
// statement declares.
TParametrosEtiquetaList TGeraEtiquetaTesteira::ParametrosLayout(const QString &sqlLayout)
{
    const QStringList declarados = db::scanPlaceholders(sqlLayout).names;
    TParametrosEtiquetaList lista;
    auto adicionar = [&](const QString &nome, TFieldType tipo, const std::function<QVariant()> &valor) {
        if (declarados.contains(nome, Qt::CaseInsensitive))
            lista.Add({nome, valor(), tipo});
    };
    auto empresaLinha = [this]() -> QVariant {
        if (etiqueta.idLinhaProducao != 0)
            return BuscaValor(QStringLiteral("TALVO_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                              QStringLiteral("ID_LINHA_PRODUCAO"), etiqueta.idLinhaProducao);
        return etiqueta.codigoEmpresa;
    };
    const bool interna = etiqueta.etiquetaInterna;
    const TEtiqueta &e = etiqueta;

    adicionar(QStringLiteral("ID_LOTE_ENTRADA"), ftFloat, [&] { return e.idLoteEntrada; });
    adicionar(QStringLiteral("NUMERO_CAIXA"), ftString, [&] { return QVariant(e.numeroCaixa); });
    adicionar(QStringLiteral("ID_IDIOMA"), ftFloat, [&] { return e.idIdioma; });
    adicionar(QStringLiteral("MAQUINA"), ftString, [] {
        return BuscaValor(QStringLiteral("TALVO_PCP.PARAMETRO_BALANCA"), QStringLiteral("ID_PARAMETRO_BALANCA"),
                          QStringLiteral("upper(ESTACAO)"), NomeEstacao().toUpper());
    });
    adicionar(QStringLiteral("DATA_IMPRESSA"), ftDateTime, [&] { return QVariant(e.dataImpressa); });
    adicionar(QStringLiteral("DATA_PRODUCAO"), ftDateTime, [&] { return QVariant(e.dataProducao); });
    adicionar(QStringLiteral("DATA"), ftDateTime, [&] { return QVariant(e.dataProducao); });
    adicionar(QStringLiteral("PESO"), ftFloat, [&] { return QVariant(e.pesoLiquido); });
    adicionar(QStringLiteral("NUMERO_LOTE"), ftFloat, [&] { return QVariant(e.numeroLote); });
    adicionar(QStringLiteral("DATA_VALIDADE"), ftDateTime, [&] { return QVariant(e.dataValidade); });
    adicionar(QStringLiteral("QUANTIDADE"), ftFloat, [&] { return QVariant(double(e.qtdPC)); });
    adicionar(QStringLiteral("CODIGO_PRODUTO"), ftString, [&] { return QVariant(e.codigoProduto); });
    adicionar(QStringLiteral("TARA_CAIXA"), ftFloat, [&] { return QVariant(e.taraCaixa); });
    adicionar(QStringLiteral("TARA_EMBALAGEM"), ftFloat, [&] { return QVariant(e.taraEmbalagem); });
    adicionar(QStringLiteral("PESO_BRUTO"), ftFloat, [&] { return QVariant(e.pesoBruto); });
    adicionar(QStringLiteral("PESO_LIQUIDO"), ftFloat, [&] { return QVariant(e.pesoLiquido); });
    adicionar(QStringLiteral("SEQUENCIAL_PRODUTO"), ftFloat, [&] { return QVariant(e.sequencialProduto); });
    adicionar(QStringLiteral("CODIGO_EMPRESA"), ftFloat, empresaLinha);
    if (!interna)
        adicionar(QStringLiteral("EMPRESA"), ftFloat, empresaLinha);
    adicionar(QStringLiteral("CLIENTE"), ftFloat, [&] { return e.codigoCliente; });
    adicionar(QStringLiteral("CODIGO_FABRICA"), ftString, [&] { return QVariant(e.codigoFabricaCodBar); });
    adicionar(QStringLiteral("PRODUTO_SIMILAR"), ftString, [&] { return e.codigoProdutoSimilar; });
    adicionar(QStringLiteral("SEQUENCIAL_PRODUTO_SIMILAR"), ftFloat, [&] { return e.sequencialProdutoSimilar; });
    adicionar(QStringLiteral("ID_CARCACA_PESAGEM"), ftFloat, [&] { return e.idCarcacaPesagem; });
    adicionar(QStringLiteral("CRACHA"), ftString, [&] { return QVariant(e.cracha); });
    adicionar(QStringLiteral("DATA_ABATE"), ftDateTime, [&] { return e.dataAbate; });
    adicionar(QStringLiteral("EMPRESA_CONECTADA"), ftFloat, [] { return QVariant(double(EmpresaAtual())); });
    adicionar(QStringLiteral("ID_PALLET"), ftFloat, [&] { return e.idPallet; });
    adicionar(QStringLiteral("ID_GANCHEIRA"), ftFloat, [&] { return e.idGancheira; });
    adicionar(QStringLiteral("BANDA"), ftInteger, [&] { return QVariant(e.banda); });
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

    if (db::Query *adicionais = e.Q_ParametrosAdicionais) {
        for (adicionais->first(); !adicionais->eof(); adicionais->next())
            lista.Add({adicionais->fieldByName(QStringLiteral("parametro")).asString(),
                       adicionais->fieldByName(QStringLiteral("valor")).asString(), ftString});
    }
    return lista;
}
