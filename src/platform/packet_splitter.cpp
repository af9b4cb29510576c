#include "platform/packet_splitter.h"


namespace platform {

PacketSplitter::PacketSplitter(QObject *parent) : QObject(parent) {}

void PacketSplitter::setDevice(QIODevice *device)
{
    disconnect(m_connection);
    m_device = device;
    m_buffer.clear();
    m_started = false;
    if (device)
        m_connection = connect(device, &QIODevice::readyRead, this, &PacketSplitter::readDevice);
}

void PacketSplitter::readDevice()
{
    if (m_device)
        handleData(m_device->readAll());
}

void PacketSplitter::handleData(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    if (m_start.isEmpty() && m_stop.isEmpty()) {
        emit packet(QString::fromLatin1(data));
        return;
    }
    m_buffer.append(QString::fromLatin1(data));
    while (extractPacket()) {
    }
    if (m_buffer.size() > MaximoPacote) {
        m_buffer.clear();
        m_started = false;
    }
}

// Emits one packet from the buffer when a whole one is there.
bool PacketSplitter::extractPacket()
{
    if (!m_start.isEmpty() && !m_started) {
        const qsizetype at = m_buffer.indexOf(m_start);
        if (at < 0) {
            // Keep only what could be the beginning of a start text.
            m_buffer = m_buffer.right(m_start.size() - 1);
            return false;
        }
        m_buffer.remove(0, at + m_start.size());
        m_started = true;
    }
    qsizetype end = -1;
    qsizetype skip = 0;
    if (!m_stop.isEmpty()) {
        end = m_buffer.indexOf(m_stop);
        skip = m_stop.size();
    } else {
        end = m_buffer.indexOf(m_start);
    }
    if (end < 0)
        return false;
    const QString text = m_buffer.left(end);
    m_buffer.remove(0, end + skip);
    m_started = false;
    emit packet(text);
    return true;
}

} // namespace platform
