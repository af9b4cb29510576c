#pragma once

#include "forms/report/report.h"

namespace report {

// Prints straight to the workstation's current print destination. Without a
// usable printer the operator is told and nothing is printed; the result says
// whether the report went out.
bool printToPrinter(const Report &report);

// Writes the report as a PDF file; false when the file cannot be written.
bool writePdf(const Report &report, const QString &fileName);

} // namespace report
