#pragma once

#include <QString>

namespace mensagens_erro {

// A box recorded whose label did not print: its row, its journal line and
// its reprint all carry this text, and its identity is derived from it.
inline const QString ERROR_9992 = QStringLiteral("ERROR_9992: Erro na impressão da etiqueta testeira");

} // namespace mensagens_erro
