#include "station/log/diario_producao.h"

#include "host/datamodule_library.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <stdexcept>
#include <unistd.h>

namespace {

// Dates travel as ISO text; a null value as JSON null.
QJsonValue valor(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QJsonValue::Null;
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODateWithMs);
    return QJsonValue::fromVariant(v);
}

QVariant data(const QJsonValue &v)
{
    return v.isNull() ? QVariant() : QVariant(QDateTime::fromString(v.toString(), Qt::ISODateWithMs));
}

QVariant numero(const QJsonValue &v)
{
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}

QByteArray linha(const RegistroProducaoAutomatica &r)
{
    const QJsonObject objeto{{QStringLiteral("data_criacao"), valor(r.dataCriacao)},
                             {QStringLiteral("id_linha_producao"), r.idLinhaProducao},
                             {QStringLiteral("id_pre_etiqueta"), valor(r.idPreEtiqueta)},
                             {QStringLiteral("id_lote_entrada"), valor(r.idLoteEntrada)},
                             {QStringLiteral("data_producao"), valor(r.dataProducao)},
                             {QStringLiteral("string_plc"), valor(r.stringPlc)},
                             {QStringLiteral("mensagem_erro"), r.mensagemErro},
                             {QStringLiteral("id_tabela_pcp"), valor(r.idTabelaPcp)}};
    return QJsonDocument(objeto).toJson(QJsonDocument::Compact) + '\n';
}

bool lerLinha(const QByteArray &texto, RegistroProducaoAutomatica &r)
{
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(texto, &erro);
    if (erro.error != QJsonParseError::NoError || !documento.isObject())
        return false;
    const QJsonObject o = documento.object();
    r.dataCriacao = QDateTime::fromString(o.value(QStringLiteral("data_criacao")).toString(), Qt::ISODateWithMs);
    r.idLinhaProducao = o.value(QStringLiteral("id_linha_producao")).toInt();
    r.idPreEtiqueta = numero(o.value(QStringLiteral("id_pre_etiqueta")));
    r.idLoteEntrada = numero(o.value(QStringLiteral("id_lote_entrada")));
    r.dataProducao = data(o.value(QStringLiteral("data_producao")));
    const QJsonValue stringPlc = o.value(QStringLiteral("string_plc"));
    r.stringPlc = stringPlc.isNull() ? QVariant() : QVariant(stringPlc.toString());
    r.mensagemErro = o.value(QStringLiteral("mensagem_erro")).toString();
    r.idTabelaPcp = numero(o.value(QStringLiteral("id_tabela_pcp")));
    return r.dataCriacao.isValid();
}

void falhar(const QFile &arquivo, const char *acao)
{
    throw std::runtime_error(QStringLiteral("Não foi possível %1 o diário da produção \"%2\": %3")
                                 .arg(QLatin1String(acao), arquivo.fileName(), arquivo.errorString())
                                 .toStdString());
}

void guardarSeparado(const QString &caminho, const QByteArray &texto)
{
    QFile separado(caminho + QStringLiteral(".separado"));
    if (!separado.open(QIODevice::WriteOnly | QIODevice::Append) || separado.write(texto) != texto.size() ||
        !separado.flush() || ::fsync(separado.handle()) != 0)
        falhar(separado, "gravar");
}

} // namespace

QString TDiarioProducao::caminhoPadrao()
{
    const QString pasta = DataModule_Library ? DataModule_Library->settings().folder : QString();
    return QDir(pasta).filePath(QStringLiteral("producao_automatica.diario"));
}

TDiarioProducao::TDiarioProducao(QString caminho) : m_caminho(std::move(caminho)) {}

void TDiarioProducao::acrescentar(const RegistroProducaoAutomatica &registro)
{
    QFile arquivo(m_caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        falhar(arquivo, "abrir");
    const QByteArray texto = linha(registro);
    if (arquivo.write(texto) != texto.size() || !arquivo.flush())
        falhar(arquivo, "gravar");
    if (::fsync(arquivo.handle()) != 0)
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o diário da produção \"%1\" no disco.")
                                     .arg(m_caminho)
                                     .toStdString());
}

QList<RegistroProducaoAutomatica> TDiarioProducao::registros(QStringList &ilegiveis) const
{
    QList<RegistroProducaoAutomatica> lidos;
    QFile arquivo(m_caminho);
    if (!arquivo.exists())
        return lidos;
    if (!arquivo.open(QIODevice::ReadOnly))
        falhar(arquivo, "ler");
    while (!arquivo.atEnd()) {
        const QByteArray texto = arquivo.readLine().trimmed();
        if (texto.isEmpty())
            continue;
        RegistroProducaoAutomatica r;
        if (lerLinha(texto, r))
            lidos.append(r);
        else
            ilegiveis.append(QString::fromUtf8(texto));
    }
    if (!ilegiveis.isEmpty())
        guardarSeparado(m_caminho, (ilegiveis.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return lidos;
}

int TDiarioProducao::quantidade() const
{
    QFile arquivo(m_caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return 0;
    int linhas = 0;
    while (!arquivo.atEnd()) {
        if (!arquivo.readLine().trimmed().isEmpty())
            ++linhas;
    }
    return linhas;
}

void TDiarioProducao::esvaziar()
{
    QFile arquivo(m_caminho);
    if (!arquivo.exists())
        return;
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        falhar(arquivo, "esvaziar");
    if (::fsync(arquivo.handle()) != 0)
        falhar(arquivo, "esvaziar");
}

void TDiarioProducao::separar()
{
    QFile arquivo(m_caminho);
    if (!arquivo.exists())
        return;
    if (!arquivo.open(QIODevice::ReadOnly))
        falhar(arquivo, "ler");
    guardarSeparado(m_caminho, arquivo.readAll());
    arquivo.close();
    esvaziar();
}
