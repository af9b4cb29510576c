#pragma once

#include <QDateTime>

// The library's life from load to exit: the long-lived objects, the host's
// connection and the station openings. The exports only forward here.
namespace library {

// Creates the load-time objects once; needs the host's application object.
void load();
bool isLoaded();

void dbSync(void *hostConnection);
void openStation(bool modal);
void exit();

// The clock check of a modal opening: true when the workstation's clock is
// within three hours of the server's (exactly three hours still passes).
bool clockWithinTolerance(const QDateTime &local, const QDateTime &server);

} // namespace library
