#pragma once

#include <QString>

// Monitor lines that outlive the station's window. Each goes to the system
// log (journald or syslog, identifier "talvo", over the /dev/log socket;
// TALVO_SYSLOG_SOCKET names another) with the station and the line; where no
// system log listens, it is appended to monitor-<station>.log in the state
// folder, which is kept to two files of at most 4 MiB (the older one ".1").
// Never throws: a monitor line that reaches neither is still on the screen.
void RegistrarNoSistema(const QString &estacao, int linha, const QString &texto);

// Where the lines go when no system log listens.
QString ArquivoMonitorPadrao(const QString &estacao);
