#pragma once

#include <QString>

// Records that a layout was just used (its last-use date). Bookkeeping after
// the label's bytes have left: a failure is logged and never turns a printed
// label into a failed one. Runs in its own statement, after the send, so the
// layout's row is never locked while a printer is waited on.
void RegistrarUsoLayout(const QString &dataBaseName, double idLayout) noexcept;
