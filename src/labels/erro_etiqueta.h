#pragma once

#include <QString>
#include <stdexcept>

// A label that cannot be rendered or sent; what() is the operator's message.
// envioIniciado: some of its bytes may have reached the printer before the
// failure, so whether it printed is unknown.
class TErroEtiqueta : public std::runtime_error {
public:
    explicit TErroEtiqueta(const QString &mensagem, bool envioIniciado = false)
        : std::runtime_error(mensagem.toStdString()), m_envioIniciado(envioIniciado)
    {
    }
    bool envioIniciado() const { return m_envioIniciado; }

private:
    bool m_envioIniciado;
};
