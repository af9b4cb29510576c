#pragma once

#include <QString>

// Shows a device warning to the operator (caption ".:: Advertência ::.").
void AvisoDispositivo(const QString &texto);

// The warning of a configured port, serial or network, that does not exist or
// cannot be used.
void AvisoPortaIndisponivel(const QString &porta);
