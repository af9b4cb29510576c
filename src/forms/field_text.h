#pragma once

#include <QString>
#include <QVariant>

// How a column value reads on screens and reports: dates in the short date
// format (with the time when there is one), whole numbers without decimals.
QString FieldText(const QVariant &value);
