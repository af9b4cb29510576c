#include "platform/control_text.h"

#include <QMutex>
#include <QMutexLocker>

namespace platform {

namespace {

QMutex mutex;
ControlTextSource installedSource;
QLocale installedLocale(QLocale::Portuguese, QLocale::Brazil);

} // namespace

void setControlTextSource(ControlTextSource source)
{
    QMutexLocker lock(&mutex);
    installedSource = std::move(source);
}

QString controlText(const QString &portugues)
{
    ControlTextSource source;
    {
        QMutexLocker lock(&mutex);
        source = installedSource;
    }
    return source ? source(portugues) : portugues;
}

void setControlLocale(const QLocale &locale)
{
    QMutexLocker lock(&mutex);
    installedLocale = locale;
}

QLocale controlLocale()
{
    QMutexLocker lock(&mutex);
    return installedLocale;
}

} // namespace platform
