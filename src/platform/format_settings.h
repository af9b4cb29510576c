#pragma once

#include <QString>

namespace platform {

// The library's short date format (Qt pattern), set when the library loads.
QString shortDateFormat();
void setShortDateFormat(const QString &format);

} // namespace platform
