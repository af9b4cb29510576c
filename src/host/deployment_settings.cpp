#include "host/deployment_settings.h"

#include <QDir>
#include <QSettings>
#include <unistd.h>

namespace {

QString setting(const QSettings &file, const char *environment, const QString &key)
{
    const QByteArray value = qgetenv(environment);
    if (!value.isNull())
        return QString::fromLocal8Bit(value);
    return file.value(key).toString();
}

// A positive whole number, or the default when the setting is missing or
// is not one.
int positiveSetting(const QSettings &file, const char *environment, const QString &key, int fallback)
{
    bool ok = false;
    const int value = setting(file, environment, key).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

DeploymentSettings DeploymentSettings::load()
{
    const QByteArray path = qgetenv("TALVO_SETTINGS");
    const QSettings file(path.isEmpty() ? QStringLiteral("/etc/talvo/station.ini") : QString::fromLocal8Bit(path),
                         QSettings::IniFormat);
    DeploymentSettings settings;
    settings.ownLoginConninfo = setting(file, "TALVO_CONNINFO", QStringLiteral("database/conninfo"));
    settings.rolePassword = setting(file, "TALVO_ROLE_PASSWORD", QStringLiteral("database/role_password"));
    settings.errorSoundFile = setting(file, "TALVO_ERROR_SOUND", QStringLiteral("sound/error_file"));
    settings.stateFolder = setting(file, "TALVO_STATE_DIR", QStringLiteral("state/folder"));
    settings.conveyorQuietGapMs = positiveSetting(file, "TALVO_CONVEYOR_QUIET_GAP_MS", QStringLiteral("conveyor/quiet_gap_ms"),
                                                  settings.conveyorQuietGapMs);
    settings.conveyorIdleTimeoutS = positiveSetting(file, "TALVO_CONVEYOR_IDLE_TIMEOUT_S", QStringLiteral("conveyor/idle_timeout_s"),
                                                    settings.conveyorIdleTimeoutS);
    if (settings.stateFolder.isEmpty())
        settings.stateFolder = defaultStateFolder();
    return settings;
}

QString DeploymentSettings::defaultStateFolder()
{
    const QString system = QStringLiteral("/var/lib/talvo");
    if (::access(system.toLocal8Bit().constData(), W_OK | X_OK) == 0)
        return system;
    // A relative XDG_STATE_HOME is invalid and ignored, as XDG base directories require.
    const QString xdg = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    const QString base = QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir(base).filePath(QStringLiteral("talvo"));
}
