#include "platform/local_clock.h"

namespace platform {

namespace {
std::function<QDateTime()> replacement;
}

QDateTime localNow()
{
    return replacement ? replacement() : QDateTime::currentDateTime();
}

void setLocalClock(std::function<QDateTime()> clock)
{
    replacement = std::move(clock);
}

} // namespace platform
