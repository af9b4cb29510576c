#include "labels/parametros_etiqueta.h"

#include "db/param.h"

#include <QLocale>

int TParametrosEtiquetaList::Add(TParametrosEtiqueta parametro)
{
    m_itens.push_back(std::make_unique<TParametrosEtiqueta>(std::move(parametro)));
    return Count() - 1;
}

const TParametrosEtiqueta &TParametrosEtiquetaList::Get(int indice) const
{
    return *m_itens.at(size_t(indice));
}

const TParametrosEtiqueta *TParametrosEtiquetaList::GetParam(const QString &nome) const
{
    const QLocale local;
    const QString procurado = local.toUpper(nome);
    for (const auto &item : m_itens) {
        if (local.toUpper(item->nome) == procurado)
            return item.get();
    }
    return nullptr;
}

bool VincularParametro(db::Param &param, const TParametrosEtiqueta &entrada)
{
    const QVariant &valor = entrada.valor;
    const bool nulo = valor.isNull();
    bool ok = true;
    switch (entrada.tipoDados) {
    case ftString:
        if (nulo)
            param.clear(db::ParamType::Text);
        else
            param.setAsString(valor.toString());
        return true;
    case ftInteger:
        if (nulo)
            param.clear(db::ParamType::Integer);
        else
            param.setAsInteger(valor.toLongLong(&ok));
        return ok;
    case ftFloat:
        if (nulo)
            param.clear(db::ParamType::Double);
        else
            param.setAsFloat(valor.toDouble(&ok));
        return ok;
    case ftDateTime:
        if (nulo) {
            param.clear(db::ParamType::DateTime);
            return true;
        }
        if (valor.metaType().id() == QMetaType::QDate) {
            param.setAsDateTime(QDateTime(valor.toDate(), QTime(0, 0)));
            return true;
        }
        if (valor.metaType().id() != QMetaType::QDateTime || !valor.toDateTime().isValid())
            return false;
        param.setAsDateTime(valor.toDateTime());
        return true;
    }
    return false;
}
