#include "station/links/criar_vinculo_esteira.h"

#include "station/links/vinculo_aplipack.h"
#include "station/links/vinculo_asuan.h"
#include "station/links/vinculo_leitor_serial.h"
#include "station/links/vinculo_servidor_esteira.h"

bool EsteiraCliente(const QString &fornecedor)
{
    return fornecedor == QLatin1String("Torfresma") || fornecedor == QStringLiteral("WR Automação");
}

std::unique_ptr<TVinculoEsteira> CriarVinculoEsteira(TExecucaoVinculo &execucao, const QString &fornecedor,
                                                     const QString &host, quint16 porta)
{
    if (fornecedor == QLatin1String("Asuan"))
        return std::make_unique<TVinculoAsuan>(execucao);
    if (fornecedor == QLatin1String("Aplipack"))
        return std::make_unique<TVinculoAplipack>(execucao, host, porta);
    if (EsteiraCliente(fornecedor))
        return std::make_unique<TVinculoServidorEsteira>(execucao, fornecedor == QLatin1String("Torfresma"), host, porta);
    return std::make_unique<TVinculoLeitorSerial>(execucao);
}
