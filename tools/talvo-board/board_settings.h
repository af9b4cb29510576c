#pragma once

#include <QHostAddress>
#include <QString>

// What talvo-board reads from its settings file (/etc/talvo/talvo-board.ini
// when installed). Every value has a default but the database.
struct BoardSettings {
    // libpq connection string of the board's own login (a member of the
    // read-only role talvo_painel); may name a standby.
    QString conninfo;
    // Where the page is served: the loopback address unless set.
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8470;
    // How often the plant is read while someone is watching.
    int refreshMs = 1000;
    // A running station whose row is older than this is silent.
    int silentAfterS = 15;
    // Refusals in the last 15 minutes from which a line needs a person.
    int refusalsPerQuarter = 5;

    // Throws std::runtime_error naming the file and the setting at fault.
    static BoardSettings read(const QString &path);
};
