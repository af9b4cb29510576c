#pragma once

#include <QString>

// Path of a simulator built next to the library.
QString Simulador(const char *nome);
