#pragma once

namespace platform {

// The station's release, the one version of the build (set in CMakeLists.txt).
const char *stationVersion();

} // namespace platform
