#include "station/links/vinculo_esteira.h"

void TVinculoEsteira::Responder(const QString &)
{
    // Aplipack and the station's own reader take no answer.
}
