#include "station/box/registro_caixa.h"

#include "station/log/identidade_caixa.h"

QVariant numeroOuNulo(const QString &texto)
{
    bool ok = false;
    const double valor = texto.trimmed().toDouble(&ok);
    return ok && valor != 0 ? QVariant(valor) : QVariant();
}

RegistroProducaoAutomatica RegistroDaCaixa(const TCamposCaixa &caixa, int idLinhaProducao, const QString &mensagem)
{
    RegistroProducaoAutomatica r;
    r.idLinhaProducao = idLinhaProducao;
    r.idPreEtiqueta = numeroOuNulo(caixa.FNumeroCaixa);
    if (caixa.vIdLoteEntrada > 0)
        r.idLoteEntrada = caixa.vIdLoteEntrada;
    r.dataProducao = caixa.data_producao;
    const QString &texto = caixa.FRetorno.isEmpty() ? caixa.FTextoRecebido : caixa.FRetorno;
    if (!texto.isEmpty())
        r.stringPlc = texto;
    r.mensagemErro = mensagem;
    r.idCaixa = identidadeDaLinha(caixa.idCaixa, mensagem);
    if (!caixa.numero_op.isEmpty())
        r.idTabelaPcp = caixa.numero_op.toDouble();
    return r;
}
