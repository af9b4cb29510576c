#pragma once

#include <QString>

// Settings of one installation, never built into the library: the own-login
// connection, the application role's password and the error sound. Read from
// the INI file named by TALVO_SETTINGS (default /etc/talvo/station.ini); the
// environment variables TALVO_CONNINFO, TALVO_ROLE_PASSWORD and
// TALVO_ERROR_SOUND override the file. The file's folder also holds what the
// station keeps on disk for the installation (the production log journal).
struct DeploymentSettings {
    QString ownLoginConninfo;
    QString rolePassword;
    QString errorSoundFile;
    QString folder;

    static DeploymentSettings load();
};
