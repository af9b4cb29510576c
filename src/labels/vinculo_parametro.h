#pragma once

#include <QVariant>

namespace db {
class Param;
}

// Request values of the variant kind, bound as their columns expect: an
// unassigned or null variant binds a null of the column's type.
void VincularDouble(db::Param &param, const QVariant &valor);
void VincularData(db::Param &param, const QVariant &valor);
void VincularTexto(db::Param &param, const QVariant &valor);
// A double where 0 means "none" and is stored as null.
void VincularDoubleOuNulo(db::Param &param, double valor);
void VincularDoubleOuNulo(db::Param &param, const QVariant &valor);
