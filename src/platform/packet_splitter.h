#pragma once

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>

namespace platform {

// Cuts the text received on a device into packets delimited by a start text
// and a stop text; packets exclude both. Without a start text a packet begins
// with the first character after the previous packet; without a stop text it
// ends where the next start text begins; with neither, every chunk received is
// a packet. Text before a start text is discarded. A pending packet that
// grows past MaximoPacote characters is dropped, so a device that never sends
// the stop text cannot grow the buffer without bound.
class PacketSplitter : public QObject {
    Q_OBJECT
public:
    static constexpr int MaximoPacote = 4096;

    explicit PacketSplitter(QObject *parent = nullptr);

    // Reads every chunk the device receives from now on; a previous device is
    // let go and the pending text is discarded.
    void setDevice(QIODevice *device);
    QIODevice *device() const { return m_device; }

    void setStartString(const QString &text) { m_start = text; }
    const QString &startString() const { return m_start; }
    void setStopString(const QString &text) { m_stop = text; }
    const QString &stopString() const { return m_stop; }

    // Bytes are read as Latin-1: every byte is one character.
    void handleData(const QByteArray &data);

signals:
    void packet(const QString &text);

private:
    void readDevice();
    bool extractPacket();

    QPointer<QIODevice> m_device;
    QMetaObject::Connection m_connection;
    QString m_start;
    QString m_stop;
    QString m_buffer;
    // The buffer starts with a start text that was already found.
    bool m_started = false;
};

} // namespace platform
