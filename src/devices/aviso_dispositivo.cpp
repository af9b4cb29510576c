#include "devices/aviso_dispositivo.h"

#include "platform/operator_dialogs.h"

void AvisoDispositivo(const QString &texto)
{
    platform::messageBox(QMessageBox::Warning, QStringLiteral(".:: Advertência ::."), texto);
}

void AvisoPortaIndisponivel(const QString &porta)
{
    AvisoDispositivo(QStringLiteral("Porta de Comunicação parametrizada \"%1\" não existe ou está indisponível.")
                         .arg(porta));
}
