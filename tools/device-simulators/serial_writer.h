#pragma once

#include <QSerialPort>
#include <QString>

// Opens the device (a pseudo-terminal end or a real port) for writing at
// 9600 baud, 8 data bits, no parity; prints the reason and exits on failure.
void openForWriting(QSerialPort &port, const QString &path);
// Writes the bytes and waits until the device has taken them.
void writeAll(QSerialPort &port, const QByteArray &bytes);
