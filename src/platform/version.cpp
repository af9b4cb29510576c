#include "platform/version.h"

namespace platform {

const char *stationVersion()
{
    return TALVO_VERSION;
}

} // namespace platform
