#include "station/log/producao_automatica_log.h"

#include "station/links/texto_caixa.h"

QVariant textoDaCaixaNaColuna(const QVariant &texto)
{
    if (texto.isNull() || texto.toString().size() <= texto_caixa::larguraColuna)
        return texto;
    return texto.toString().left(texto_caixa::larguraColuna);
}

void prepararProducaoAutomatica(db::Query &chave, db::Query &insere)
{
    chave.clearSql();
    chave.addLine(QStringLiteral("select nextval('talvo_pcp.sq_producao_automatica') id_producao_automatica from dual"));
    insere.clearSql();
    insere.addLine(QStringLiteral("insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao, data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp) values (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada, :data_producao, coalesce(cast(:data_criacao as timestamp(0)), sysdate()), session_user, :string_plc, :mensagem_erro, :id_tabela_pcp)"));
}

double GravarProducaoAutomatica(db::Query &chave, db::Query &insere, const RegistroProducaoAutomatica &r)
{
    chave.close();
    chave.open();
    const double id = chave.fieldByName(QStringLiteral("id_producao_automatica")).asFloat();

    // The production date and the order travel typed rather than as text in
    // the workstation's formats.
    insere.paramByName(QStringLiteral("id_producao_automatica")).setAsFloat(id);
    insere.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(r.idLinhaProducao);
    insere.paramByName(QStringLiteral("id_pre_etiqueta")).setAsVariant(r.idPreEtiqueta, db::ParamType::Double);
    insere.paramByName(QStringLiteral("id_lote_entrada")).setAsVariant(r.idLoteEntrada, db::ParamType::Double);
    insere.paramByName(QStringLiteral("data_producao")).setAsVariant(r.dataProducao, db::ParamType::DateTime);
    insere.paramByName(QStringLiteral("data_criacao")).setAsDateTime(r.dataCriacao);
    insere.paramByName(QStringLiteral("string_plc")).setAsVariant(textoDaCaixaNaColuna(r.stringPlc), db::ParamType::Text);
    insere.paramByName(QStringLiteral("mensagem_erro")).setAsString(r.mensagemErro);
    insere.paramByName(QStringLiteral("id_tabela_pcp")).setAsVariant(r.idTabelaPcp, db::ParamType::Double);
    insere.execSql();
    return id;
}
