#include "station/respostas_guardadas.h"

#include <algorithm>

std::optional<QString> TRespostasGuardadas::resposta(const QString &texto) const
{
    std::lock_guard lock(m_mutex);
    const auto achada = std::find_if(m_respostas.begin(), m_respostas.end(), [&](const Guardada &g) { return g.texto == texto; });
    if (achada == m_respostas.end())
        return std::nullopt;
    return achada->resposta;
}

void TRespostasGuardadas::guardar(const QString &texto, const QString &resposta)
{
    std::lock_guard lock(m_mutex);
    const auto achada = std::find_if(m_respostas.begin(), m_respostas.end(), [&](const Guardada &g) { return g.texto == texto; });
    if (achada != m_respostas.end()) {
        achada->resposta = resposta;
        return;
    }
    if (m_respostas.size() == capacidade)
        m_respostas.pop_front();
    m_respostas.push_back({texto, resposta});
}

void TRespostasGuardadas::esquecer(const QString &texto)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_respostas, [&](const Guardada &g) { return g.texto == texto; });
}
