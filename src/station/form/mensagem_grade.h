#pragma once

#include <QString>

// The reason of a production-log row as the grid shows it; the row keeps
// the stored text, which the grid shows whole in the tooltip. A coded
// message shows its code first and its text in the operator's language;
// a general error (ERROR_9999) shows only that, not the server's text it
// carries; any other text shows on one line.
QString TextoDaMensagemNaGrade(const QString &gravada);
