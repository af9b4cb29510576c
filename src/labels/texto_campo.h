#pragma once

#include <QString>

namespace db {
class Field;
}

// A column value as the workstation writes it: numbers with its decimal
// separator, dates in the short date format with the time only when it is
// not midnight, null as empty text.
QString TextoCampo(const db::Field &campo);
