#pragma once

#include <QString>

// The text of a control (caption, label, hint, column title) in the host's
// interface language. The Portuguese text is both the key of the
// translation file and the text shown when it has no translation.
QString TextoControle(const QString &portugues);
