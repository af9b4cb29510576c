#pragma once

#include <QString>

// The generator's message triple: text, font size and error sound of the
// next operator message. Printer output also reads disparaSomErro as its
// failure result.
struct TMensagemOperador {
    QString mensagemSincronizada;
    int tamanhoFonteMsg = 0;
    bool disparaSomErro = false;
    // Set by printer output once a byte of the label may have left: a
    // failure after that leaves unknown whether the label printed.
    bool envioIniciado = false;

    void Preparar(const QString &texto, int tamanho, bool som);
    // The standard message, shown on the user-interface thread; returns at
    // once, so a failing printer never holds the box (and the conveyor's
    // reply) while the operator reads it.
    void MostrarMensagem() const;
};
