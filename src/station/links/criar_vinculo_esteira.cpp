#include "station/links/criar_vinculo_esteira.h"

#include "station/links/vinculo_aplipack.h"
#include "station/links/vinculo_servidor_esteira.h"

bool EsteiraCliente(const QString &fornecedor)
{
    return fornecedor == QLatin1String("Torfresma") || fornecedor == QStringLiteral("WR Automação");
}

TipoVinculo TipoDoVinculo(const QString &fornecedor)
{
    if (fornecedor == QLatin1String("Asuan"))
        return TipoVinculo::Asuan;
    if (fornecedor == QLatin1String("Aplipack"))
        return TipoVinculo::Aplipack;
    if (EsteiraCliente(fornecedor))
        return TipoVinculo::ServidorEsteira;
    return TipoVinculo::LeitorSerial;
}

std::unique_ptr<TVinculoEsteira> CriarVinculoEsteira(TExecucaoVinculo &execucao, const QString &fornecedor,
                                                     TPartidaVinculo partida)
{
    switch (TipoDoVinculo(fornecedor)) {
    case TipoVinculo::Asuan:
        return std::make_unique<TVinculoAsuan>(execucao, std::move(partida.tags));
    case TipoVinculo::Aplipack:
        return std::make_unique<TVinculoAplipack>(execucao, partida.host, partida.porta);
    case TipoVinculo::ServidorEsteira:
        return std::make_unique<TVinculoServidorEsteira>(execucao, fornecedor == QLatin1String("Torfresma"), partida.host,
                                                         partida.porta);
    case TipoVinculo::LeitorSerial:
        break;
    }
    return std::make_unique<TVinculoLeitorSerial>(execucao, std::move(partida.balancas));
}
