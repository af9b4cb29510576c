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
    // How long a database statement may go unanswered before the station
    // takes the server as gone: well past the few seconds a busy server
    // takes for the station's indexed statements, well short of the half
    // minute a conveyor waits for its reply.
    int databaseStatementBoundS = 15;
    // The file these settings came from, and why it could not be read when it
    // exists but could not (permissions, not an INI file); empty when it was
    // read or is absent. A station must not start on the defaults then: its
    // journal and login would silently be others than the administrator set.
    QString file;
    QString unreadableReason;

    static DeploymentSettings load();
    static QString filePath();
    // The state folder when no setting names one: /var/lib/talvo when it
    // exists and this account may write there (a system install), else
    // $XDG_STATE_HOME/talvo (by default ~/.local/state/talvo). Never under
    // /etc: the journal is state, not configuration.
    static QString defaultStateFolder();

    bool readable() const { return unreadableReason.isEmpty(); }
    // Why the station does not start, naming the file and the reason, in the
    // host's language (1 Portuguese, 2 Spanish, 3 English; others Portuguese).
    QString unreadableMessage(int language = 1) const;
};
