#include "labels/gera_etiqueta_testeira.h"

// Plug-in points of the validation rules and of the field-by-field layout
// engine, which arrive with their own work. Until then every label counts as
// valid, and a field-by-field layout prints nothing (the label is reported as
// not printed).

void TGeraEtiquetaTesteira::ValidarEtiqueta()
{
}
