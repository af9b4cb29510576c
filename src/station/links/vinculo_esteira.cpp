#include "station/links/vinculo_esteira.h"

// Aplipack and the station's own reader take no answer and no handshake.
void TVinculoEsteira::Responder(const TDesfechoCaixa &) {}

void TVinculoEsteira::CaixaTomada() {}

void TVinculoEsteira::Pronto() {}

QString TVinculoEsteira::situacaoAguardando() const
{
    return QStringLiteral("ERP Disponível - Aguardando...");
}

QString TVinculoEsteira::situacaoProcessando() const
{
    return QStringLiteral("Lendo Peso...");
}
