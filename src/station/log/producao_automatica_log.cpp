#include "station/log/producao_automatica_log.h"

#include "station/links/texto_caixa.h"

QVariant textoDaCaixaNaColuna(const QVariant &texto)
{
    if (texto.isNull() || texto.toString().size() <= texto_caixa::larguraColuna)
        return texto;
    return texto.toString().left(texto_caixa::larguraColuna);
}

double GravarProducaoAutomatica(db::Query &Q_Aux, db::Query &Q_InsereProducao_Automatica, const QVariant &idPreEtiqueta,
                                const QVariant &idLoteEntrada, const QVariant &dataProducao, const QVariant &stringPlc,
                                const QString &mensagemErro, const QVariant &idTabelaPcp, int idLinhaProducao)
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
    q.paramByName(QStringLiteral("id_pre_etiqueta")).setAsVariant(idPreEtiqueta, db::ParamType::Double);
    q.paramByName(QStringLiteral("id_lote_entrada")).setAsVariant(idLoteEntrada, db::ParamType::Double);
    q.paramByName(QStringLiteral("data_producao")).setAsVariant(dataProducao, db::ParamType::DateTime);
    q.paramByName(QStringLiteral("string_plc")).setAsVariant(textoDaCaixaNaColuna(stringPlc), db::ParamType::Text);
    q.paramByName(QStringLiteral("mensagem_erro")).setAsString(mensagemErro);
    q.paramByName(QStringLiteral("id_tabela_pcp")).setAsVariant(idTabelaPcp, db::ParamType::Double);
    q.execSql();
    return chave;
}
