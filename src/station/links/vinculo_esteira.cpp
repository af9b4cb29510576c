#include "station/links/vinculo_esteira.h"

#include "station/thread_leitura.h"
#include "station/links/vinculo_aplipack.h"
#include "station/links/vinculo_asuan.h"
#include "station/links/vinculo_leitor_serial.h"
#include "station/links/vinculo_servidor_esteira.h"

void TVinculoEsteira::Responder(const QString &)
{
    // Aplipack and the station's own reader take no answer.
}

std::unique_ptr<TVinculoEsteira> CriarVinculoEsteira(TThreadLeitura &thread, const QString &host, quint16 porta)
{
    if (thread.vEsteira == QLatin1String("Asuan"))
        return std::make_unique<TVinculoAsuan>(thread);
    if (thread.vEsteira == QLatin1String("Aplipack"))
        return std::make_unique<TVinculoAplipack>(thread, host, porta);
    if (thread.esteiraCliente())
        return std::make_unique<TVinculoServidorEsteira>(thread, host, porta);
    return std::make_unique<TVinculoLeitorSerial>(thread);
}
