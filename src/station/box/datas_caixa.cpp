#include "station/box/datas_caixa.h"

#include "host/database_routines.h"

namespace {

// Days added as Oracle adds them to a date: whole days keep the time of day.
QDateTime somarDias(const QDateTime &data, double dias)
{
    const qint64 inteiros = qint64(dias);
    return data.addDays(inteiros).addMSecs(qint64((dias - double(inteiros)) * 86400000.0));
}

} // namespace

QDate DiaProducao(const QString &horaInicioDia, const QString &horaTransacao, const QDate &dataServidor)
{
    if (!horaInicioDia.isEmpty() && horaTransacao < horaInicioDia)
        return dataServidor.addDays(-1);
    return dataServidor;
}

QDate DiaProducaoAtual(const TParametrosExecucao &execucao)
{
    const db::Query &parametros = *execucao.Q_Parametros;
    return DiaProducao(parametros.fieldByName(QStringLiteral("hora_inicio_dia")).asString(),
                       parametros.fieldByName(QStringLiteral("hora_transacao")).asString(),
                       DataHoraServidor().date());
}

QVariant ValidadeCaixa(const db::Query &detalhes, const TEstadoExecucao &estadoExecucao, const TCamposCaixa &caixa)
{
    const db::Field diasValidade = detalhes.fieldByName(QStringLiteral("dias_validade"));
    if (caixa.Operacao == QLatin1String("RE") || estadoExecucao.Origem == QLatin1String("T")) {
        if (diasValidade.isNull())
            return QVariant();
        return somarDias(caixa.p_data, diasValidade.asFloat());
    }
    const db::Field dataValidade = detalhes.fieldByName(QStringLiteral("data_validade"));
    if (!dataValidade.isNull())
        return dataValidade.asDateTime();
    if (diasValidade.asFloat() > 0)
        return somarDias(caixa.p_data, diasValidade.asFloat());
    const QVariant diasProduto =
        BuscaValor(QStringLiteral("TALVO_VEN.PRODUTO"), QStringLiteral("DIAS_VALIDADE"),
                   QStringLiteral("CODIGO_PRODUTO"), detalhes.fieldByName(QStringLiteral("codigo_produto")).asString());
    if (diasProduto.isNull())
        return QVariant();
    return somarDias(caixa.p_data, diasProduto.toDouble());
}
