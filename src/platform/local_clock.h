#pragma once

#include <QDateTime>
#include <functional>

namespace platform {

// The workstation's clock; tests replace it to put the machine a chosen
// distance from the database server.
QDateTime localNow();
void setLocalClock(std::function<QDateTime()> clock);

} // namespace platform
