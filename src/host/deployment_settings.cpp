#include "host/deployment_settings.h"

#include <QFileInfo>
#include <QSettings>

namespace {

QString setting(const QSettings &file, const char *environment, const QString &key)
{
    const QByteArray value = qgetenv(environment);
    if (!value.isNull())
        return QString::fromLocal8Bit(value);
    return file.value(key).toString();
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
    settings.folder = QFileInfo(file.fileName()).absolutePath();
    return settings;
}
