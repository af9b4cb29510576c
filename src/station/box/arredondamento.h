#pragma once

#include <cmath>

// Weights to the gram (3 decimal places), halves away from zero.
inline double ArredondarGrama(double valor)
{
    return std::round(valor * 1000.0) / 1000.0;
}
