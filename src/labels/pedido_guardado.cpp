#include "labels/pedido_guardado.h"

#include "db/query.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

template <typename T>
struct Campo {
    const char *nome;
    T TEtiqueta::*membro;
};

const Campo<double> numeros[] = {
    {"sequencialProduto", &TEtiqueta::sequencialProduto}, {"tara", &TEtiqueta::tara},
    {"taraEmbalagem", &TEtiqueta::taraEmbalagem},         {"taraCaixa", &TEtiqueta::taraCaixa},
    {"pesoLiquido", &TEtiqueta::pesoLiquido},             {"pesoBruto", &TEtiqueta::pesoBruto},
    {"tipoMovimento", &TEtiqueta::tipoMovimento},         {"numeroLote", &TEtiqueta::numeroLote},
    {"idParametroLote", &TEtiqueta::idParametroLote},     {"idLinhaProducao", &TEtiqueta::idLinhaProducao},
    {"idLayoutImpressao", &TEtiqueta::idLayoutImpressao}, {"idLayoutImpressaoSecundaria", &TEtiqueta::idLayoutImpressaoSecundaria},
    {"pesoPadraoReal", &TEtiqueta::pesoPadraoReal},       {"idProcesso", &TEtiqueta::idProcesso},
};
const Campo<int> inteiros[] = {{"qtdPC", &TEtiqueta::qtdPC}, {"banda", &TEtiqueta::banda}};
const Campo<QString> textos[] = {
    {"codigoProduto", &TEtiqueta::codigoProduto},     {"especieMovimento", &TEtiqueta::especieMovimento},
    {"numeroCaixa", &TEtiqueta::numeroCaixa},         {"codigoSif", &TEtiqueta::codigoSif},
    {"codigoFabricaCodBar", &TEtiqueta::codigoFabricaCodBar}, {"cracha", &TEtiqueta::cracha},
    {"rastreabilidade", &TEtiqueta::rastreabilidade}, {"sqlFixaImpressao", &TEtiqueta::sqlFixaImpressao},
    {"agruparProcesso", &TEtiqueta::agruparProcesso},
};
const Campo<QDateTime> datas[] = {
    {"dataProducao", &TEtiqueta::dataProducao},
    {"dataImpressa", &TEtiqueta::dataImpressa},
    {"dataValidade", &TEtiqueta::dataValidade},
};
const Campo<QVariant> variantes[] = {
    {"dataAbate", &TEtiqueta::dataAbate},           {"dataCongelamento", &TEtiqueta::dataCongelamento},
    {"sexo", &TEtiqueta::sexo},                     {"idIdioma", &TEtiqueta::idIdioma},
    {"codigoEmpresa", &TEtiqueta::codigoEmpresa},   {"codigoCliente", &TEtiqueta::codigoCliente},
    {"codigoProdutoSimilar", &TEtiqueta::codigoProdutoSimilar},
    {"sequencialProdutoSimilar", &TEtiqueta::sequencialProdutoSimilar},
    {"idCarcacaPesagem", &TEtiqueta::idCarcacaPesagem}, {"idPallet", &TEtiqueta::idPallet},
    {"idGancheira", &TEtiqueta::idGancheira},       {"idTabelaPcp", &TEtiqueta::idTabelaPcp},
    {"idItemTabelaPcp", &TEtiqueta::idItemTabelaPcp}, {"idOrdemVenda", &TEtiqueta::idOrdemVenda},
    {"tipoEmbalagem", &TEtiqueta::tipoEmbalagem},
};

QString textoData(const QDateTime &data)
{
    return data.isValid() ? data.toString(Qt::ISODateWithMs) : QString();
}

// Unassigned variants are left out, nulls stay nulls and dates keep their
// kind, so the layout gets what the first label would have bound.
void gravarVariante(QJsonObject &json, const char *nome, const QVariant &valor)
{
    const QString chave = QString::fromLatin1(nome);
    if (!valor.isValid())
        return;
    if (valor.isNull()) {
        json.insert(chave, QJsonValue::Null);
        return;
    }
    switch (valor.metaType().id()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        json.insert(chave, QJsonObject{{QStringLiteral("data"), textoData(valor.toDateTime())}});
        return;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        json.insert(chave, valor.toDouble());
        return;
    default:
        json.insert(chave, valor.toString());
    }
}

QVariant lerVariante(const QJsonValue &valor)
{
    if (valor.isUndefined())
        return QVariant();
    if (valor.isNull())
        return QVariant::fromValue(nullptr);
    if (valor.isObject())
        return QDateTime::fromString(valor.toObject().value(QStringLiteral("data")).toString(), Qt::ISODateWithMs);
    if (valor.isDouble())
        return valor.toDouble();
    return valor.toString();
}

QByteArray paraJson(const TEtiqueta &e)
{
    QJsonObject json;
    for (const auto &c : numeros)
        json.insert(QString::fromLatin1(c.nome), e.*c.membro);
    for (const auto &c : inteiros)
        json.insert(QString::fromLatin1(c.nome), e.*c.membro);
    for (const auto &c : textos)
        json.insert(QString::fromLatin1(c.nome), e.*c.membro);
    for (const auto &c : datas)
        json.insert(QString::fromLatin1(c.nome), textoData(e.*c.membro));
    for (const auto &c : variantes)
        gravarVariante(json, c.nome, e.*c.membro);
    json.insert(QStringLiteral("imprimeCodigoFabricaCodBar"), e.imprimeCodigoFabricaCodBar);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

TEtiqueta deJson(const QJsonObject &json)
{
    TEtiqueta e;
    for (const auto &c : numeros)
        e.*c.membro = json.value(QString::fromLatin1(c.nome)).toDouble();
    for (const auto &c : inteiros)
        e.*c.membro = json.value(QString::fromLatin1(c.nome)).toInt();
    for (const auto &c : textos)
        e.*c.membro = json.value(QString::fromLatin1(c.nome)).toString();
    for (const auto &c : datas)
        e.*c.membro = QDateTime::fromString(json.value(QString::fromLatin1(c.nome)).toString(), Qt::ISODateWithMs);
    for (const auto &c : variantes)
        e.*c.membro = lerVariante(json.value(QString::fromLatin1(c.nome)));
    e.imprimeCodigoFabricaCodBar = json.value(QStringLiteral("imprimeCodigoFabricaCodBar")).toBool();
    return e;
}

} // namespace

void GuardarPedidoEtiqueta(const TEtiqueta &etiqueta, qint64 idLoteEntrada)
{
    db::Query q;
    q.addLine(QStringLiteral("insert into talvo_pcp.pedido_etiqueta_caixa (id_lote_entrada, pedido, estacao) "
                             "values (:id_lote_entrada, :pedido, :estacao) on conflict (id_lote_entrada) do nothing"));
    q.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(double(idLoteEntrada));
    q.paramByName(QStringLiteral("pedido")).setAsString(QString::fromUtf8(paraJson(etiqueta)));
    q.paramByName(QStringLiteral("estacao")).setAsString(etiqueta.nomeTerminal);
    q.execSql();
}

std::optional<TEtiqueta> PedidoEtiquetaGuardado(qint64 idLoteEntrada)
{
    db::Query q;
    q.addLine(QStringLiteral("select pedido from talvo_pcp.pedido_etiqueta_caixa where id_lote_entrada = :id_lote_entrada"));
    q.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(double(idLoteEntrada));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    const QJsonDocument json = QJsonDocument::fromJson(q.fieldByName(QStringLiteral("pedido")).asString().toUtf8());
    if (!json.isObject())
        return std::nullopt;
    return deJson(json.object());
}
