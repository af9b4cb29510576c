/*
 * Joins the binary folder, fixed at compile time as TALVO_BIN_DIR, and a Latin-1 program name;
 * whether that program exists is not checked.
 */
#include "simulador.h"

QString Simulador(const char *nome)
{
    return QStringLiteral(TALVO_BIN_DIR "/") + QLatin1String(nome);
}
