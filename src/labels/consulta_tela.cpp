#include "labels/consulta_tela.h"

#include "db/query.h"

void TConsultaQuery::Close()
{
    m_query.close();
}

void TConsultaQuery::Open()
{
    m_query.open();
}

bool TConsultaQuery::IsEmpty() const
{
    return m_query.isEmpty();
}

QString TConsultaQuery::valorTexto(const QString &campo) const
{
    if (!m_query.isActive() || m_query.eof())
        return QString();
    return m_query.fieldByName(campo).asString();
}

bool TConsultaQuery::Locate(const QString &campo, const QString &valor)
{
    for (m_query.first(); !m_query.eof(); m_query.next()) {
        if (m_query.fieldByName(campo).asString() == valor)
            return true;
    }
    m_query.first();
    return false;
}
