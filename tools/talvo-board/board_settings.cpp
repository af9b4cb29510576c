#include "board_settings.h"

#include <QFileInfo>
#include <QSettings>
#include <stdexcept>

namespace {

[[noreturn]] void refuse(const QString &path, const QString &why)
{
    throw std::runtime_error(QStringLiteral("%1: %2").arg(path, why).toStdString());
}

int number(const QSettings &settings, const QString &path, const QString &key, int fallback, int lowest, int highest)
{
    if (!settings.contains(key))
        return fallback;
    bool ok = false;
    const int value = settings.value(key).toString().toInt(&ok);
    if (!ok || value < lowest || value > highest)
        refuse(path, QStringLiteral("%1 must be a whole number from %2 to %3").arg(key).arg(lowest).arg(highest));
    return value;
}

} // namespace

BoardSettings BoardSettings::read(const QString &path)
{
    if (!QFileInfo(path).isReadable())
        refuse(path, QStringLiteral("cannot be read"));
    const QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        refuse(path, QStringLiteral("is not a valid settings file"));

    BoardSettings board;
    board.conninfo = settings.value(QStringLiteral("database/conninfo")).toString().trimmed();
    if (board.conninfo.isEmpty())
        refuse(path, QStringLiteral("database/conninfo is not set"));
    if (settings.contains(QStringLiteral("http/address"))) {
        const QString address = settings.value(QStringLiteral("http/address")).toString().trimmed();
        if (!board.address.setAddress(address))
            refuse(path, QStringLiteral("http/address \"%1\" is not an IP address").arg(address));
    }
    board.port = quint16(number(settings, path, QStringLiteral("http/port"), board.port, 0, 65535));
    board.refreshMs = number(settings, path, QStringLiteral("board/refresh_ms"), board.refreshMs, 250, 60000);
    board.silentAfterS = number(settings, path, QStringLiteral("board/silent_after_s"), board.silentAfterS, 6, 3600);
    board.refusalsPerQuarter =
        number(settings, path, QStringLiteral("board/refusals_15min"), board.refusalsPerQuarter, 1, 100000);
    return board;
}
