#pragma once

#include <QString>
#include <stdexcept>

// A label that cannot be rendered or sent; what() is the operator's message.
class TErroEtiqueta : public std::runtime_error {
public:
    explicit TErroEtiqueta(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
};
