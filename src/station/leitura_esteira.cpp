#include "station/thread_leitura.h"

#include "station/links/vinculo_esteira.h"

QString TThreadLeitura::CompletarZeros(const QString &texto, int tamanho)
{
    return texto.size() >= tamanho ? texto : QString(tamanho - texto.size(), QLatin1Char('0')) + texto;
}

QString TThreadLeitura::LerRetornoEsteira()
{
    vERRO.clear();
    return m_vinculo->LerRetornoEsteira();
}
