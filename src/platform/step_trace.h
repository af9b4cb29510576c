#pragma once

// Where a box spends its time, for the plant-scale benchmark: when the
// environment variable TALVO_STEP_TRACE names a file, each step of a box
// appends one line "<steady clock ms>\t<process id>\t<step>" to it. The
// clock is the system's monotonic one, so lines of several stations and of
// the benchmark's peers compare directly. Without the variable a step costs
// one test of a flag.
namespace platform {

void traceStep(const char *step);

} // namespace platform
