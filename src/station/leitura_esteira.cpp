#include "station/thread_leitura.h"

#include "station/links/vinculo_esteira.h"

QString TThreadLeitura::LerRetornoEsteira()
{
    caixa.vERRO.clear();
    return m_vinculo->LerRetornoEsteira();
}
