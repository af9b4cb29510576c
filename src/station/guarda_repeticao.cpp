#include "station/guarda_repeticao.h"

void TGuardaRepeticao::novaExecucao()
{
    std::lock_guard lock(m_mutex);
    m_anteriores.caixa.clear();
}

TTextosAnteriores TGuardaRepeticao::anteriores() const
{
    std::lock_guard lock(m_mutex);
    return m_anteriores;
}

void TGuardaRepeticao::lembrar(const QString &texto)
{
    std::lock_guard lock(m_mutex);
    if (!texto.isEmpty())
        m_anteriores.caixa = texto;
}

void TGuardaRepeticao::tomado(const QString &texto)
{
    std::lock_guard lock(m_mutex);
    m_anteriores.tomado = texto;
}

void TGuardaRepeticao::esquecerTomado()
{
    tomado(QString());
}
