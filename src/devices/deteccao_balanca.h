#pragma once

#include "devices/parametrizacao_periferico.h"

#include <QString>

class QSerialPort;

// Stores the port name as the serial port of the parameters' scale item.
// Database errors propagate.
void SetarPortaSerialBalanca(const TParametrizacaoPeriferico &parametros, const QString &porta);

// Opens the port under the given name and returns the first text it
// receives within about 124 ms, or an empty text. The port stays open.
QString LerPortaSerial(QSerialPort &porta, const QString &nome);

// When the scale item asks for it, finds the serial port on which the scale
// answers: the port's current name first, then the machine's serial ports in
// name order (at most 20). A port other than the configured one is stored for
// the item. The port stays open under the last name probed.
void DetectarPortaBalanca(const TParametrizacaoPeriferico &parametros, QSerialPort &porta);
