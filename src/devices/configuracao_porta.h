#pragma once

#include <QString>

class QObject;
class QSerialPort;

// Stores a serial port's name and line settings into folder + file name (the
// work folder when `pasta` is blank), in the group of the port object's name,
// so each port keeps its own. Other devices are not stored; failures are
// ignored.
void GravarConfiguracaoPorta(QObject *dispositivo, const QString &pasta, const QString &arquivo);

// Sets the port's name and line settings from its group of a file written by
// GravarConfiguracaoPorta; settings missing from it stay as they are.
void CarregarConfiguracaoPorta(QSerialPort &porta, const QString &pasta, const QString &arquivo);
