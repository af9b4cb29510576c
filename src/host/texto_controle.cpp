#include "host/texto_controle.h"

#include "platform/control_text.h"

QString TextoControle(const QString &portugues)
{
    return platform::controlText(portugues);
}
