#include "station/respostas_guardadas.h"

#include <algorithm>

std::optional<TDesfechoCaixa> TRespostasGuardadas::resposta(const QString &texto) const
{
    std::lock_guard lock(m_mutex);
    const auto achada = std::find_if(m_respostas.begin(), m_respostas.end(), [&](const Guardada &g) { return g.texto == texto; });
    if (achada == m_respostas.end())
        return std::nullopt;
    return achada->desfecho;
}

void TRespostasGuardadas::guardar(const QString &texto, const TDesfechoCaixa &desfecho)
{
    std::lock_guard lock(m_mutex);
    const auto achada = std::find_if(m_respostas.begin(), m_respostas.end(), [&](const Guardada &g) { return g.texto == texto; });
    if (achada != m_respostas.end()) {
        achada->desfecho = desfecho;
        return;
    }
    if (m_respostas.size() == capacidade)
        m_respostas.pop_front();
    m_respostas.push_back({texto, desfecho});
}

void TRespostasGuardadas::esquecer(const QString &texto)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_respostas, [&](const Guardada &g) { return g.texto == texto; });
}
