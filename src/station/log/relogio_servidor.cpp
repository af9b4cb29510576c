#include "station/log/relogio_servidor.h"

#include <QFile>
#include <ctime>

namespace {

// Past this age a reading gives way to a newer one whatever its round trip:
// the station's crystal and the server's clock drift apart by a few tenths
// of a second a day.
constexpr qint64 IdadeMaximaMs = 3600 * 1000;

QByteArray bootAtual()
{
    static const QByteArray boot = [] {
        QFile arquivo(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll().trimmed() : QByteArray();
    }();
    return boot;
}

} // namespace

InstanteMonotonico InstanteMonotonico::agora()
{
    timespec t {};
    ::clock_gettime(CLOCK_BOOTTIME, &t);
    return {bootAtual(), qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000};
}

void TRelogioServidor::leitura(const InstanteMonotonico &antes, const QDateTime &servidor, const InstanteMonotonico &depois)
{
    Leitura nova;
    nova.idaEVoltaMs = depois.ms - antes.ms;
    nova.meio = {depois.boot, antes.ms + nova.idaEVoltaMs / 2};
    // sysdate is cut to the second: its middle against the middle of the wait.
    nova.servidorMs = servidor.toMSecsSinceEpoch() + 500;
    std::lock_guard lock(m_mutex);
    if (!m_melhor || m_melhor->meio.boot != nova.meio.boot || nova.idaEVoltaMs <= m_melhor->idaEVoltaMs ||
        nova.meio.ms - m_melhor->meio.ms > IdadeMaximaMs)
        m_melhor = nova;
}

bool TRelogioServidor::medido() const
{
    std::lock_guard lock(m_mutex);
    return m_melhor.has_value();
}

std::optional<QDateTime> TRelogioServidor::em(const InstanteMonotonico &instante) const
{
    std::lock_guard lock(m_mutex);
    if (!m_melhor || instante.boot.isEmpty() || instante.boot != m_melhor->meio.boot)
        return std::nullopt;
    const qint64 ms = m_melhor->servidorMs + (instante.ms - m_melhor->meio.ms);
    return QDateTime::fromMSecsSinceEpoch(ms - ms % 1000);
}
