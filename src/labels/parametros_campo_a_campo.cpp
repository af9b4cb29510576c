#include "labels/gera_etiqueta_testeira.h"

#include "db/field.h"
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

} // namespace

// The values a field-by-field layout's data statement may ask for, each only
// when the statement declares it (letter case ignored).
TParametrosEtiquetaList TGeraEtiquetaTesteira::ParametrosCampoACampo(const QStringList &declarados)
{
    TParametrosEtiquetaList lista;
    auto adicionar = [&](const QString &nome, TFieldType tipo, const std::function<QVariant()> &valor) {
        if (declarados.contains(nome, Qt::CaseInsensitive))
            lista.Add({nome, valor(), tipo});
    };
    auto empresaLinha = [this]() -> QVariant {
        if (etiqueta.idLinhaProducao != 0) {
            const QVariant empresa = BuscaValor(QStringLiteral("TALVO_PCP.LINHA_PRODUCAO"),
                                                QStringLiteral("CODIGO_EMPRESA"),
                                                QStringLiteral("ID_LINHA_PRODUCAO"), etiqueta.idLinhaProducao);
            if (!empresa.isNull() && !empresa.toString().trimmed().isEmpty())
                return empresa;
        }
        return etiqueta.codigoEmpresa;
    };
    const TEtiqueta &e = etiqueta;

    adicionar(QStringLiteral("ID_LOTE_ENTRADA"), ftFloat, [&] { return e.idLoteEntrada; });
    adicionar(QStringLiteral("NUMERO_CAIXA"), ftString, [&] { return QVariant(e.numeroCaixa); });
    adicionar(QStringLiteral("ID_IDIOMA"), ftFloat, [&] { return e.idIdioma; });
    adicionar(QStringLiteral("MAQUINA"), ftString, [] {
        const QVariant maquina =
            BuscaValor(QStringLiteral("TALVO_PCP.PARAMETRO_BALANCA"), QStringLiteral("ID_PARAMETRO_BALANCA"),
                       QStringLiteral("upper(ESTACAO)"), NomeEstacao().toUpper());
        return maquina.isNull() ? maquina : QVariant(maquina.toString());
    });
    adicionar(QStringLiteral("DATA_IMPRESSA"), ftDateTime, [&] { return QVariant(e.dataImpressa); });
    adicionar(QStringLiteral("DATA_PRODUCAO"), ftDateTime, [&] { return QVariant(e.dataProducao); });
    adicionar(QStringLiteral("PESO"), ftFloat, [&] { return QVariant(e.pesoLiquido); });
    adicionar(QStringLiteral("NUMERO_LOTE"), ftFloat, [&] { return QVariant(e.numeroLote); });
    adicionar(QStringLiteral("DATA_VALIDADE"), ftDateTime,
              [&] { return QVariant(QDateTime(e.dataValidade.date(), QTime(0, 0))); });
    adicionar(QStringLiteral("QUANTIDADE"), ftFloat, [&] { return QVariant(double(e.qtdPC)); });
    adicionar(QStringLiteral("CODIGO_PRODUTO"), ftString, [&] { return QVariant(e.codigoProduto); });
    adicionar(QStringLiteral("TARA_CAIXA"), ftFloat, [&] { return QVariant(e.taraCaixa); });
    adicionar(QStringLiteral("TARA_EMBALAGEM"), ftFloat, [&] { return QVariant(e.taraEmbalagem); });
    adicionar(QStringLiteral("PESO_BRUTO"), ftFloat, [&] { return QVariant(e.pesoBruto); });
    adicionar(QStringLiteral("PESO_LIQUIDO"), ftFloat, [&] { return QVariant(e.pesoLiquido); });
    adicionar(QStringLiteral("SEQUENCIAL_PRODUTO"), ftFloat, [&] { return QVariant(e.sequencialProduto); });
    adicionar(QStringLiteral("CODIGO_EMPRESA"), ftFloat, empresaLinha);
    adicionar(QStringLiteral("EMPRESA"), ftFloat, empresaLinha);
    adicionar(QStringLiteral("CLIENTE"), ftFloat, [&] { return e.codigoCliente; });
    adicionar(QStringLiteral("CODIGO_FABRICA"), ftString, [&] { return QVariant(e.codigoFabricaCodBar); });
    adicionar(QStringLiteral("PRODUTO_SIMILAR"), ftString, [&] {
        return e.codigoProdutoSimilar.isNull() ? e.codigoProdutoSimilar : QVariant(e.codigoProdutoSimilar.toString());
    });
    adicionar(QStringLiteral("SEQUENCIAL_PRODUTO_SIMILAR"), ftFloat, [&] { return Numero(e.sequencialProdutoSimilar); });
    adicionar(QStringLiteral("ID_CARCACA_PESAGEM"), ftFloat, [&] { return Numero(e.idCarcacaPesagem); });
    adicionar(QStringLiteral("CRACHA"), ftString, [&] { return QVariant(e.cracha); });
    adicionar(QStringLiteral("DATA_ABATE"), ftDateTime, [&] { return e.dataAbate; });
    adicionar(QStringLiteral("EMPRESA_CONECTADA"), ftFloat, [] { return QVariant(double(EmpresaAtual())); });
    adicionar(QStringLiteral("ID_PALLET"), ftFloat, [&] { return e.idPallet; });
    adicionar(QStringLiteral("ID_GANCHEIRA"), ftFloat, [&] { return e.idGancheira; });
    adicionar(QStringLiteral("BANDA"), ftInteger, [&] { return QVariant(e.banda); });
    return lista;
}
