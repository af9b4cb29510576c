#pragma once

#include "forms/report/report.h"

class QPagedPaintDevice;

namespace report {

// Lays the report out on pages and paints it on the device. The rows are read
// before painting starts, so a failing query (it throws) leaves the device
// untouched. False when the device cannot be painted on.
bool render(const Report &report, QPagedPaintDevice &device);

} // namespace report
