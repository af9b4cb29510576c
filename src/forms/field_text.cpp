#include "forms/field_text.h"

#include "platform/format_settings.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

QString FieldText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        const QString date = dateTime.date().toString(platform::shortDateFormat());
        if (dateTime.time() == QTime(0, 0))
            return date;
        return date + QLatin1Char(' ') + dateTime.time().toString(QStringLiteral("hh:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(platform::shortDateFormat());
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(number, 'g', 15);
    }
    default:
        return value.toString();
    }
}
