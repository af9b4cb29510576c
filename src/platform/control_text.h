#pragma once

#include <QLocale>
#include <QString>
#include <functional>

// The operator's language for the texts of the library's forms and dialogs.
// The host installs its translation here, so that forms and dialogs below
// the host layer translate without knowing where the translation lives.
namespace platform {

using ControlTextSource = std::function<QString(const QString &portugues)>;

// Without a source every text stays Portuguese.
void setControlTextSource(ControlTextSource source);

// The text of a control, caption or message in the operator's language; the
// Portuguese text is the key and the text shown wherever a translation is missing.
QString controlText(const QString &portugues);

// The locale of dates in calendars and date boxes: the operator's language,
// not the workstation's; Portuguese (Brazil) until the host sets another.
void setControlLocale(const QLocale &locale);
QLocale controlLocale();

} // namespace platform
