#include "labels/uso_layout.h"

#include "host/database_routines.h"
#include "labels/formato_numero.h"

#include <QtGlobal>
#include <exception>

void RegistrarUsoLayout(const QString &dataBaseName, double idLayout) noexcept
{
    try {
        SetarDataUtilizacaoLayout(dataBaseName, idLayout);
    } catch (const std::exception &erro) {
        qWarning("Label printed; last-use date of layout %s not recorded: %s", qPrintable(TextoNumero(idLayout)),
                 erro.what());
    } catch (...) {
        qWarning("Label printed; last-use date of layout %s not recorded", qPrintable(TextoNumero(idLayout)));
    }
}
