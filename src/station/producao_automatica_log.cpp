#include "station/thread_leitura.h"

namespace {

void bindOuNulo(db::Param &param, const QVariant &value, db::ParamType tipo)
{
    if (value.isNull() || !value.isValid()) {
        param.clear(tipo);
        return;
    }
    switch (tipo) {
    case db::ParamType::Double: param.setAsFloat(value.toDouble()); break;
    case db::ParamType::DateTime: param.setAsDateTime(value.toDateTime()); break;
    default: param.setAsString(value.toString()); break;
    }
}

} // namespace

double TThreadLeitura::GravarProducaoAutomatica(const QVariant &idPreEtiqueta, const QVariant &idLoteEntrada,
                                                const QVariant &dataProducao, const QVariant &stringPlc,
                                                const QString &mensagemErro, const QVariant &idTabelaPcp,
                                                int idLinhaProducao)
{
    Q_Aux.clearSql();
    Q_Aux.addLine(QStringLiteral("select nextval('talvo_pcp.sq_producao_automatica') id_producao_automatica from dual"));
    Q_Aux.open();
    const double chave = Q_Aux.fieldByName(QStringLiteral("id_producao_automatica")).asFloat();

    // The production date and the order travel typed rather than as text in
    // the workstation's formats.
    db::Query &q = Q_InsereProducao_Automatica;
    q.paramByName(QStringLiteral("id_producao_automatica")).setAsFloat(chave);
    q.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(idLinhaProducao);
    bindOuNulo(q.paramByName(QStringLiteral("id_pre_etiqueta")), idPreEtiqueta, db::ParamType::Double);
    bindOuNulo(q.paramByName(QStringLiteral("id_lote_entrada")), idLoteEntrada, db::ParamType::Double);
    bindOuNulo(q.paramByName(QStringLiteral("data_producao")), dataProducao, db::ParamType::DateTime);
    bindOuNulo(q.paramByName(QStringLiteral("string_plc")), stringPlc, db::ParamType::Text);
    q.paramByName(QStringLiteral("mensagem_erro")).setAsString(mensagemErro);
    bindOuNulo(q.paramByName(QStringLiteral("id_tabela_pcp")), idTabelaPcp, db::ParamType::Double);
    q.execSql();
    return chave;
}
