#pragma once

#include <QString>
#include <QStringList>

// The text of a control (caption, label, hint, column title) in the host's
// interface language. The Portuguese text is both the key of the
// translation file and the text shown when it has no translation.
QString TextoControle(const QString &portugues);

// A message for the operator in the host's language, line by line (a message
// may join a fixed text and a technical one, which stays as it is). A line
// that carries a name or number is found through its model among `modelos`,
// the Portuguese text with "%1" in that place.
QString TextoMensagem(const QString &portugues, const QStringList &modelos = {});
