#pragma once

#include "devices/parametrizacao_periferico.h"

#include <QString>

class QObject;
class QSerialPort;
class QTcpSocket;
namespace platform {
class PacketSplitter;
}

// Closes a device. A connected serial port first stores its settings into
// "PORT.INI" of the work folder, then has its buffers cleared and is closed;
// an active client or server socket is disconnected and closed. Anything
// else, or a device that is not open, is left alone.
void FecharDispositivo(QObject *dispositivo);

// True when the named serial device exists and a serial port can open it for
// reading and writing (no other serial port, of this process or another,
// holds it); it is closed again at once.
bool PortaSerialDisponivel(const QString &nome);

// Opens the scale: a serial port (QSerialPort) with the scale's parameters,
// or "PORT.INI" when the station has none; a network scale (QTcpSocket) is
// started connecting to its host and port. True only when a serial port was
// opened; problems are shown to the operator.
bool AbrirPortaBalanca(QObject *dispositivo, const TParametrizacaoPeriferico &parametros);

// Opens the barcode reader's serial port with the reader's parameters (or the
// name and settings of "PORT.INI" when the station has none) and attaches the
// packet splitter with the reader's start and stop texts. True when opened.
bool AbrirPortaLeitor(QObject *dispositivo, platform::PacketSplitter *pacote,
                      TParametrizacaoPeriferico parametros);

// Gives a network scale opened by AbrirPortaBalanca about 600 ms to connect
// while the user interface keeps running; true when connected, otherwise the
// operator is warned with the scale's host and port.
bool VerificarConexaoSocket(QTcpSocket *socket);
