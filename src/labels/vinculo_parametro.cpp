#include "labels/vinculo_parametro.h"

#include "db/field.h"
#include "db/param.h"

void VincularDouble(db::Param &param, const QVariant &valor)
{
    if (valor.isNull())
        param.clear(db::ParamType::Double);
    else
        param.setAsFloat(db::variantToDouble(valor));
}

void VincularData(db::Param &param, const QVariant &valor)
{
    if (valor.isNull())
        param.clear(db::ParamType::Date);
    else
        param.setAsDate(db::variantToDateTime(valor).date());
}

void VincularTexto(db::Param &param, const QVariant &valor)
{
    if (valor.isNull())
        param.clear(db::ParamType::Text);
    else
        param.setAsString(valor.toString());
}

void VincularDoubleOuNulo(db::Param &param, double valor)
{
    if (valor == 0)
        param.clear(db::ParamType::Double);
    else
        param.setAsFloat(valor);
}

void VincularDoubleOuNulo(db::Param &param, const QVariant &valor)
{
    if (valor.isNull())
        param.clear(db::ParamType::Double);
    else
        VincularDoubleOuNulo(param, db::variantToDouble(valor));
}
