#pragma once

#include <QString>

// Settings of one installation, never built into the library: the own-login
// connection, the application role's password, the error sound and the state
// folder. Read from the INI file named by TALVO_SETTINGS (default
// /etc/talvo/station.ini); the environment variables TALVO_CONNINFO,
// TALVO_ROLE_PASSWORD, TALVO_ERROR_SOUND and TALVO_STATE_DIR override the file.
struct DeploymentSettings {
    QString ownLoginConninfo;
    QString rolePassword;
    QString errorSoundFile;
    // Where the station keeps what it writes on disk (the production log
    // journal); empty when nothing was loaded, and then the default folder.
    QString stateFolder;
    // Conveyor links: how long a conveyor's line stays quiet before the bytes
    // pending are taken as one text, and how long a connection may stay open
    // without sending a whole text.
    int conveyorQuietGapMs = 1000;
    int conveyorIdleTimeoutS = 900;

    static DeploymentSettings load();
    // The state folder when no setting names one: /var/lib/talvo when it
    // exists and this account may write there (a system install), else
    // $XDG_STATE_HOME/talvo (by default ~/.local/state/talvo). Never under
    // /etc: the journal is state, not configuration.
    static QString defaultStateFolder();
};
