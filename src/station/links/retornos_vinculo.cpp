#include "station/links/retornos_vinculo.h"

QString TRetornosVinculo::controleValor() const
{
    std::lock_guard lock(m_controleMutex);
    return m_controleValor;
}

void TRetornosVinculo::setControleValor(const QString &value)
{
    std::lock_guard lock(m_controleMutex);
    m_controleValor = value;
}
