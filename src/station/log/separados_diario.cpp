#include "station/log/separados_diario.h"

#include "db/failure_class.h"
#include "db/transaction.h"
#include "station/log/diario_producao.h"
#include "station/log/posse_diario.h"
#include "station/log/producao_automatica_log.h"

QStringList DiariosDaEstacao(const QString &estacao, std::optional<int> linha)
{
    if (linha)
        return {TDiarioProducao::caminhoDaEstacao(estacao, *linha)};
    return TDiarioProducao::diariosDaMesmaEstacao(TDiarioProducao::caminhoDaEstacao(estacao, 0));
}

QStringList ListarSeparados(const QStringList &diarios)
{
    QStringList linhas;
    for (const QString &caminho : diarios) {
        const TDiarioProducao diario(caminho);
        for (const TDiarioProducao::Separado &s : diario.separados()) {
            const QString linha = s.registro ? s.registro->mensagemErro + QStringLiteral(" / ") + s.registro->stringPlc.toString()
                                             : QString::fromUtf8(s.linha);
            linhas.append(QStringLiteral("%1.separado: %2: %3").arg(caminho, s.motivo, linha));
        }
    }
    return linhas;
}

QString RegravarSeparados(const QString &caminhoDiario, int &restantes)
{
    const TPosseDiario posse(caminhoDiario);
    const TDiarioProducao diario(caminhoDiario);
    const QList<TDiarioProducao::Separado> separados = diario.separados();
    if (separados.isEmpty())
        return caminhoDiario + QStringLiteral(".separado: nenhum registro guardado à parte");
    QList<TDiarioProducao::Separado> mantidos;
    int gravados = 0;
    int jaGravados = 0;
    QString parada;
    TGravacaoDiario gravacao(QStringLiteral("Data_Base"));
    for (TDiarioProducao::Separado s : separados) {
        if (!s.registro || !parada.isEmpty()) {
            mantidos.append(s);
            continue;
        }
        try {
            db::Transaction transacao;
            const bool gravado = gravacao.gravar(*s.registro);
            transacao.commit();
            ++(gravado ? gravados : jaGravados);
        } catch (const std::exception &e) {
            if (db::failureClass(e) == db::FailureClass::Refused)
                s = TDiarioProducao::paraSeparar(*s.registro, QString::fromUtf8(e.what()));
            else
                parada = QString::fromUtf8(e.what());
            mantidos.append(s);
        }
    }
    diario.manterSeparados(mantidos);
    restantes += int(mantidos.size());
    QString dito = QStringLiteral("%1.separado: %2 registro(s) gravado(s), %3 já estava(m) no banco de dados, %4 mantido(s) à parte")
                       .arg(caminhoDiario, QString::number(gravados), QString::number(jaGravados),
                            QString::number(mantidos.size()));
    if (!parada.isEmpty())
        dito += QStringLiteral(" (interrompido: ") + parada + QLatin1Char(')');
    return dito;
}
