#include "platform/format_settings.h"

#include <QLocale>

namespace platform {

namespace {
QString &format()
{
    static QString value = QLocale().dateFormat(QLocale::ShortFormat);
    return value;
}
} // namespace

QString shortDateFormat()
{
    return format();
}

void setShortDateFormat(const QString &value)
{
    format() = value;
}

} // namespace platform
