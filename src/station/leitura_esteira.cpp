#include "station/thread_leitura.h"

#include "station/links/vinculo_esteira.h"

QString TThreadLeitura::LerRetornoEsteira()
{
    vERRO.clear();
    return m_vinculo->LerRetornoEsteira();
}
