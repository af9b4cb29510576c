#include "serial_writer.h"

#include <cstdio>
#include <cstdlib>

void openForWriting(QSerialPort &port, const QString &path)
{
    port.setPortName(path);
    port.setBaudRate(QSerialPort::Baud9600);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    if (!port.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(port.errorString()));
        std::exit(1);
    }
}

void writeAll(QSerialPort &port, const QByteArray &bytes)
{
    port.write(bytes);
    while (port.bytesToWrite() > 0 && port.waitForBytesWritten(1000)) {
    }
}
