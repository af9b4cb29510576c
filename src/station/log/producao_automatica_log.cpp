#include "station/log/producao_automatica_log.h"

#include "station/links/mensagens_erro.h"
#include "station/links/texto_caixa.h"
#include "station/log/identidade_caixa.h"

QVariant textoDaCaixaNaColuna(const QVariant &texto)
{
    if (texto.isNull() || texto.toString().size() <= texto_caixa::larguraColuna)
        return texto;
    return texto.toString().left(texto_caixa::larguraColuna);
}

QVariant identidadeNaColuna(const QUuid &idCaixa)
{
    return idCaixa.isNull() ? QVariant() : QVariant(idCaixa.toString(QUuid::WithoutBraces));
}

double GravarProducaoAutomatica(db::Query &Q_Aux, db::Query &Q_InsereProducao_Automatica, const QVariant &idPreEtiqueta,
                                const QVariant &idLoteEntrada, const QVariant &dataProducao, const QVariant &stringPlc,
                                const QString &mensagemErro, const QVariant &idTabelaPcp, int idLinhaProducao,
                                const QUuid &idCaixa)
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
    q.paramByName(QStringLiteral("id_caixa")).setAsVariant(identidadeNaColuna(idCaixa), db::ParamType::Text);
    q.execSql();
    return chave;
}

TGravacaoDiario::TGravacaoDiario(const QString &banco) : m_chave(banco), m_insere(banco), m_loteDaCaixa(banco)
{
    m_loteDaCaixa.addLine(QStringLiteral("select id_lote_entrada from talvo_pcp.producao_automatica where id_caixa = cast(:id_caixa as uuid) and id_lote_entrada is not null"));
    m_chave.addLine(QStringLiteral("select nextval('talvo_pcp.sq_producao_automatica') id_producao_automatica from dual"));
    m_insere.addLine(QStringLiteral("insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao, data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp, id_caixa) values (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada, :data_producao, :data_criacao, session_user, :string_plc, :mensagem_erro, :id_tabela_pcp, cast(:id_caixa as uuid)) on conflict (id_caixa) where id_caixa is not null do nothing"));
}

bool TGravacaoDiario::gravar(const RegistroProducaoAutomatica &r)
{
    m_chave.open();
    db::Query &q = m_insere;
    q.paramByName(QStringLiteral("id_producao_automatica"))
        .setAsFloat(m_chave.fieldByName(QStringLiteral("id_producao_automatica")).asFloat());
    q.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(r.idLinhaProducao);
    q.paramByName(QStringLiteral("id_pre_etiqueta")).setAsVariant(r.idPreEtiqueta, db::ParamType::Double);
    q.paramByName(QStringLiteral("id_lote_entrada")).setAsVariant(r.idLoteEntrada, db::ParamType::Double);
    q.paramByName(QStringLiteral("data_producao")).setAsVariant(r.dataProducao, db::ParamType::DateTime);
    q.paramByName(QStringLiteral("data_criacao")).setAsDateTime(r.dataCriacao);
    q.paramByName(QStringLiteral("string_plc")).setAsVariant(r.stringPlc, db::ParamType::Text);
    q.paramByName(QStringLiteral("mensagem_erro")).setAsString(r.mensagemErro);
    q.paramByName(QStringLiteral("id_tabela_pcp")).setAsVariant(r.idTabelaPcp, db::ParamType::Double);
    q.paramByName(QStringLiteral("id_caixa")).setAsVariant(identidadeNaColuna(r.idCaixa), db::ParamType::Text);
    q.execSql();
    return q.rowsAffected() > 0;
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
