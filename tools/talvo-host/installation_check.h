#pragma once

#include "host/deployment_settings.h"
#include "host_options.h"

// talvo-host --check: each item on its own line of standard output, "item:
// OK what" or "item: FAILED reason"; returns the exit status, 1 when any
// item failed. The station is never shown.
int runInstallationCheck(const HostOptions &options, const DeploymentSettings &settings);
