#pragma once

#include "search_options.h"

#include <QString>
#include <QStringList>
#include <optional>

struct HostOptions {
    QString conninfo;
    int language = 1;
    int company = 1;
    bool modeless = false;
    std::optional<int> line;
    QString date;
    bool start = false;
    bool reprintFailed = false;
    // Lot entries whose uncertain second copy a supervisor releases (to be
    // offered again) or confirms (as printed).
    QStringList releaseUncertain;
    QStringList confirmUncertain;
    bool echoMonitor = false;
    std::optional<double> quitAfterSeconds;
    bool unattended = false;
    bool check = false;
    // With check: the rows set aside are written again after the items.
    bool writeSetAside = false;
    QString screenshot;
    std::optional<SearchOptions> search;
};

// Parses the options after Qt has taken its own; on a bad option returns
// nothing and fills error.
std::optional<HostOptions> parseHostOptions(const QStringList &arguments, QString &error);
