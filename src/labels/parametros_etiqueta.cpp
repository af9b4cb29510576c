#include "labels/parametros_etiqueta.h"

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
