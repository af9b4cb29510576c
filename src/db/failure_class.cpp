#include "db/failure_class.h"

#include "db/database_error.h"

namespace db {

FailureClass failureClass(const QString &sqlState)
{
    const QString category = sqlState.left(2);
    if (category == QLatin1String("08") || category == QLatin1String("40") || category == QLatin1String("53") ||
        category == QLatin1String("57") || sqlState == QLatin1String("55P03") || sqlState == QLatin1String("25006"))
        return FailureClass::Passing;
    if (category == QLatin1String("22") || category == QLatin1String("23") || sqlState == QLatin1String("P0001"))
        return FailureClass::Refused;
    return FailureClass::Other;
}

FailureClass failureClass(const std::exception &e)
{
    const auto *erro = dynamic_cast<const DatabaseError *>(&e);
    return erro ? failureClass(erro->sqlState()) : FailureClass::Other;
}

} // namespace db
