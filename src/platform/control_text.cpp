#include "platform/control_text.h"

#include <QMutex>
#include <QMutexLocker>

namespace platform {

namespace {

// Built on first use: the library installs its source while it is being
// loaded, before the static objects of this file would be constructed.
struct Installed {
    QMutex mutex;
    ControlTextSource source;
    QLocale locale{QLocale::Portuguese, QLocale::Brazil};
};

Installed &installed()
{
    static Installed state;
    return state;
}

} // namespace

void setControlTextSource(ControlTextSource source)
{
    QMutexLocker lock(&installed().mutex);
    installed().source = std::move(source);
}

QString controlText(const QString &portugues)
{
    ControlTextSource source;
    {
        QMutexLocker lock(&installed().mutex);
        source = installed().source;
    }
    return source ? source(portugues) : portugues;
}

void setControlLocale(const QLocale &locale)
{
    QMutexLocker lock(&installed().mutex);
    installed().locale = locale;
}

QLocale controlLocale()
{
    QMutexLocker lock(&installed().mutex);
    return installed().locale;
}

} // namespace platform
