#pragma once

#include <QString>

// The plug-in lies in the host executable's folder; the installed talvo-host
// in bin is a link to the executable in that folder.
QString pluginPath();

// The station plug-in loaded from the host executable's folder.
class Plugin {
public:
    using DBSyncFn = void (*)(void *, void *, void *);
    using OpenFn = void (*)(void *, bool);
    using ExitFn = void (*)();

    ~Plugin();
    // Empty text when loaded, else the reason.
    QString load(const QString &path);
    // A further export of the library, or null.
    void *symbol(const char *name) const;

    DBSyncFn DBSync = nullptr;
    OpenFn Ex_F_ProducaoAutomatizada = nullptr;
    ExitFn LibExit = nullptr;

private:
    void *m_handle = nullptr;
};
