#include "host/texto_controle.h"

#include "host/datamodule_library.h"

QString TextoControle(const QString &portugues)
{
    if (!DataModule_Library)
        return portugues;
    return DataModule_Library->cxLocalizer.text(portugues, portugues);
}
