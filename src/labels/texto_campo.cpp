#include "labels/texto_campo.h"

#include "db/field.h"
#include "db/pg_types.h"
#include "labels/formato_numero.h"
#include "platform/format_settings.h"

QString TextoCampo(const db::Field &campo)
{
    if (campo.isNull())
        return QString();
    const unsigned int tipo = campo.typeOid();
    if (db::pg::isInteger(tipo))
        return QString::number(campo.asInteger());
    if (db::pg::isNumber(tipo))
        return TextoNumero(campo.asFloat());
    if (tipo == db::pg::TimestampOid || tipo == db::pg::TimestamptzOid || tipo == db::pg::DateOid) {
        const QDateTime valor = campo.asDateTime();
        QString texto = valor.date().toString(platform::shortDateFormat());
        if (valor.time() != QTime(0, 0))
            texto += QLatin1Char(' ') + valor.time().toString(QStringLiteral("HH:mm:ss"));
        return texto;
    }
    return campo.asString();
}
