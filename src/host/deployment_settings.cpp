#include "host/deployment_settings.h"

#include <QDir>
#include <QFile>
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

// Empty when the file is absent or could be read as INI; else the reason.
QString whyUnreadable(const QString &path, const QSettings &file)
{
    if (!QFile::exists(path))
        return QString();
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return probe.errorString();
    if (file.status() == QSettings::FormatError)
        return QStringLiteral("not an INI file");
    if (file.status() == QSettings::AccessError)
        return QStringLiteral("access error");
    return QString();
}

} // namespace

QString DeploymentSettings::filePath()
{
    const QByteArray path = qgetenv("TALVO_SETTINGS");
    return path.isEmpty() ? QStringLiteral("/etc/talvo/station.ini") : QString::fromLocal8Bit(path);
}

DeploymentSettings DeploymentSettings::load()
{
    DeploymentSettings settings;
    settings.file = filePath();
    const QSettings file(settings.file, QSettings::IniFormat);
    settings.unreadableReason = whyUnreadable(settings.file, file);
    settings.ownLoginConninfo = setting(file, "TALVO_CONNINFO", QStringLiteral("database/conninfo"));
    settings.rolePassword = setting(file, "TALVO_ROLE_PASSWORD", QStringLiteral("database/role_password"));
    settings.errorSoundFile = setting(file, "TALVO_ERROR_SOUND", QStringLiteral("sound/error_file"));
    settings.stateFolder = setting(file, "TALVO_STATE_DIR", QStringLiteral("state/folder"));
    settings.conveyorQuietGapMs = positiveSetting(file, "TALVO_CONVEYOR_QUIET_GAP_MS", QStringLiteral("conveyor/quiet_gap_ms"),
                                                  settings.conveyorQuietGapMs);
    settings.conveyorIdleTimeoutS = positiveSetting(file, "TALVO_CONVEYOR_IDLE_TIMEOUT_S", QStringLiteral("conveyor/idle_timeout_s"),
                                                    settings.conveyorIdleTimeoutS);
    settings.databaseStatementBoundS = positiveSetting(file, "TALVO_DB_STATEMENT_BOUND_S", QStringLiteral("database/statement_bound_s"),
                                                       settings.databaseStatementBoundS);
    if (settings.stateFolder.isEmpty())
        settings.stateFolder = defaultStateFolder();
    return settings;
}

QString DeploymentSettings::unreadableMessage(int language) const
{
    static const char *const texts[] = {
        "Não foi possível ler o arquivo de configuração %1: %2. A estação não foi iniciada.",
        "No fue posible leer el archivo de configuración %1: %2. La estación no fue iniciada.",
        "The settings file %1 could not be read: %2. The station was not started.",
    };
    const int index = language >= 1 && language <= 3 ? language - 1 : 0;
    return QString::fromUtf8(texts[index]).arg(file, unreadableReason);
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
