#pragma once

#include <QString>

class QSerialPort;

// The device path of a configured port name. A name with a path (starting
// with "/") is used as is; a bare name is looked up under /dev, letter case
// ignored when no entry has the exact name, because stored names are upper
// case while Linux device names are not.
QString CaminhoPortaSerial(const QString &nome);

// The device path the port is set to.
QString LocalizacaoPortaSerial(const QSerialPort &porta);
