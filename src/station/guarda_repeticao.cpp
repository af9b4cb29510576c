#include "station/guarda_repeticao.h"

void TGuardaRepeticao::lembrar(const QString &texto)
{
    if (!texto.isEmpty())
        m_anterior = texto;
}
