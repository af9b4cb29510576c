#include "station/log/producao_automatica_log.h"

#include "station/links/text_framer.h"
#include "station/log/identidade_caixa.h"
#include "station/log/mensagem_impressao.h"

QVariant textoDaCaixaNaColuna(const QVariant &texto)
{
    if (texto.isNull() || texto.toString().size() <= TextFramer::larguraColuna)
        return texto;
    return texto.toString().left(TextFramer::larguraColuna);
}

QVariant identidadeNaColuna(const QUuid &idCaixa)
{
    return idCaixa.isNull() ? QVariant() : QVariant(idCaixa.toString(QUuid::WithoutBraces));
}

void prepararProducaoAutomatica(db::Query &chave, db::Query &insere)
{
    chave.clearSql();
    chave.addLine(QStringLiteral("select nextval('talvo_pcp.sq_producao_automatica') id_producao_automatica from dual"));
    insere.clearSql();
    insere.addLine(QStringLiteral("insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao, data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp, id_caixa) values (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada, :data_producao, coalesce(cast(:data_criacao as timestamp(0)), sysdate()), session_user, :string_plc, :mensagem_erro, :id_tabela_pcp, cast(:id_caixa as uuid)) on conflict (id_caixa) where id_caixa is not null do nothing"));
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
    insere.paramByName(QStringLiteral("id_caixa")).setAsVariant(identidadeNaColuna(r.idCaixa), db::ParamType::Text);
    insere.execSql();
    return id;
}

TGravacaoDiario::TGravacaoDiario(const QString &banco) : m_chave(banco), m_insere(banco), m_loteDaCaixa(banco)
{
    m_loteDaCaixa.addLine(QStringLiteral("select id_lote_entrada from talvo_pcp.producao_automatica where id_caixa = cast(:id_caixa as uuid) and id_lote_entrada is not null"));
    prepararProducaoAutomatica(m_chave, m_insere);
}

bool TGravacaoDiario::gravar(const RegistroProducaoAutomatica &registro)
{
    GravarProducaoAutomatica(m_chave, m_insere, registro);
    return m_insere.rowsAffected() > 0;
}

bool TGravacaoDiario::rastrearEtiquetaNaoImpressa(const RegistroProducaoAutomatica &recusa)
{
    if (recusa.idCaixa.isNull() || !recusa.idLoteEntrada.isNull())
        return false;
    m_loteDaCaixa.close();
    m_loteDaCaixa.paramByName(QStringLiteral("id_caixa")).setAsVariant(identidadeNaColuna(recusa.idCaixa), db::ParamType::Text);
    m_loteDaCaixa.open();
    if (m_loteDaCaixa.isEmpty())
        return false;
    RegistroProducaoAutomatica rastro = recusa;
    rastro.idLoteEntrada = m_loteDaCaixa.fieldByName(QStringLiteral("id_lote_entrada")).asFloat();
    rastro.mensagemErro = mensagens_erro::ERROR_9992;
    rastro.idCaixa = identidadeDaLinha(recusa.idCaixa, rastro.mensagemErro);
    return gravar(rastro);
}
