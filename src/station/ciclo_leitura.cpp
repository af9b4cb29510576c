#include "station/thread_leitura.h"

#include "db/database.h"
#include "db/prepared_statement_scope.h"
#include "db/transaction.h"
#include "host/database_routines.h"
#include "platform/step_trace.h"
#include "station/box/montagem_caixa.h"
#include "station/box/ordem_producao.h"
#include "station/box/pedido_etiqueta.h"
#include "station/box/separacao_lote.h"
#include "station/form/estado_estacao.h"
#include "station/links/mensagens_erro.h"
#include "station/log/posse_diario.h"
#include "station/log/producao_automatica_log.h"
#include "station/log/recuperacao_conexao.h"
#include "station/links/vinculo_asuan.h"
#include "station/links/vinculo_esteira.h"
#include "station/publicacao_estado.h"

#include <QHash>
#include <stdexcept>

namespace {

// Whole-number text as the original conversion read it; anything else is an
// unexpected error of the turn.
qlonglong inteiro(const QString &texto)
{
    bool ok = false;
    const qlonglong valor = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' não é um número inteiro válido").arg(texto).toStdString());
    return valor;
}

QVariant numeroOuNulo(const QString &texto)
{
    bool ok = false;
    const double valor = texto.trimmed().toDouble(&ok);
    return ok && valor != 0 ? QVariant(valor) : QVariant();
}

} // namespace

int TThreadLeitura::linhaDaRecusa() const
{
    if (m_preEtiquetaEncontrada)
        return estadoExecucao.vLinhaProducao;
    return int(estado.Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger());
}

QVariant TThreadLeitura::textoDaCaixa() const
{
    const QString &texto = caixa.FRetorno.isEmpty() ? caixa.FTextoRecebido : caixa.FRetorno;
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

void TThreadLeitura::run()
{
    const db::PreparedStatementScope porCaixa;
    // Released after the recovery below has stopped writing the journal.
    const std::unique_ptr<TPosseDiario> posseDiario = std::move(m_posseDiario);
    TRecuperacaoConexao recuperacao(TAvisosRecuperacao{[this](const QString &linha) { estado.Monitoragem(linha); },
                                                       [this](const QString &texto) { estado.setStatus(texto); }},
                                    TDiarioProducao(m_caminhoDiario), [this] {
        Aguardando();
        ExecutaBotaoAtualizar();
    });
    Aguardando();
    recuperacao.verificarDiario();
    TPublicacaoEstado publicacao(*db::registry::get(Q_Aux.databaseName()).connection(), estado.estacao,
                                 int(estado.Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger()),
                                 vinculo(), [this](const QString &linha) { estado.Monitoragem(linha); });
    FStringAnterior.clear();
    try {
        while (!paradaPedida()) {
            if (!caixa.FRetorno.isEmpty() || !caixa.vERRO.isEmpty())
                publicacao.caixa(caixa.vERRO);
            publicacao.banco(recuperacao.emRecuperacao());
            LimparVariaveis();
            try {
                caixa.FRetorno = LerRetornoEsteira();
                if (recuperacao.emRecuperacao()) {
                    // Taken as any box, so the PLC resets its identifier.
                    if (!caixa.FRetorno.isEmpty())
                        Sincronizar();
                    if (!caixa.FRetorno.isEmpty() || !caixa.vERRO.isEmpty())
                        RecusarSemBanco(recuperacao, recuperacao.falha());
                    continue;
                }
                if (!caixa.FRetorno.isEmpty())
                    ProcessarCaixa();
                if (!caixa.vERRO.isEmpty())
                    RegistrarRecusa();
            } catch (const std::exception &e) {
                const QString falha = QString::fromUtf8(e.what());
                if (!recuperacao.conexaoPerdida(falha))
                    throw;
                RecusarSemBanco(recuperacao, falha);
            }
        }
    } catch (const std::exception &e) {
        RegistrarExcecao(QString::fromUtf8(e.what()));
    } catch (...) {
        RegistrarExcecao(QStringLiteral("Erro desconhecido."));
    }
    pesagemAtiva = false;
    FecharLinks();
    estado.Monitoragem(QStringLiteral("Finally do execute \"LiberaQuerys\""));
    estado.Monitoragem(QStringLiteral("Finally do execute \"Terminate\""));
}

void TThreadLeitura::ProcessarCaixa()
{
    platform::traceStep("lido");
    estado.Monitoragem(QStringLiteral("Valor Retorno GetValue(PLC) valido: ") + caixa.FRetorno);
    Sincronizar();
    if (comparaTextoAnterior())
        FStringAnterior = caixa.FRetorno;

    // A failure reported by the conveyor is refused with the text as it came.
    if (!caixa.vERRO.isEmpty())
        return;
    caixa.FCodigoProduto = QString::number(inteiro(caixa.FRetorno.mid(0, 9)));
    if (caixa.FCodigoProduto.isEmpty() || caixa.FCodigoProduto == QLatin1String("0"))
        caixa.vERRO = mensagens_erro::ERROR_0001;

    if (caixa.vERRO.isEmpty()) {
        caixa.FNumeroCaixa = caixa.FRetorno.mid(9, 10);
        if (caixa.FNumeroCaixa.isEmpty() || caixa.FNumeroCaixa == QLatin1String("0000000000"))
            caixa.vERRO = mensagens_erro::ERROR_0001;
    }
    if (caixa.vERRO.isEmpty()) {
        Q_Aux.clearSql();
        Q_Aux.addLine(QStringLiteral("select id_lote_entrada from talvo_pcp.producao_automatica where id_pre_etiqueta = :id_pre_etiqueta and id_lote_entrada is not null"));
        Q_Aux.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(numeroOuNulo(caixa.FNumeroCaixa).toDouble());
        Q_Aux.open();
        if (!Q_Aux.isEmpty())
            caixa.vERRO = mensagens_erro::ERROR_0005;
    }
    if (caixa.vERRO.isEmpty()) {
        Q_Aux.clearSql();
        Q_Aux.addLine(QStringLiteral("select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra, l.codigo_empresa from talvo_pcp.pre_Etiqueta pe, talvo_pcp.linha_producao l where l.id_linha_producao = pe.id_linha_producao and pe.id_pre_etiqueta = :id_pre_etiqueta"));
        Q_Aux.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(numeroOuNulo(caixa.FNumeroCaixa).toDouble());
        Q_Aux.open();
        if (Q_Aux.isEmpty()) {
            caixa.vERRO = mensagens_erro::ERROR_0004;
        } else {
            estadoExecucao.vLinhaProducao = int(Q_Aux.fieldByName(QStringLiteral("id_linha_producao")).asInteger());
            caixa.vEmpresa = Q_Aux.fieldByName(QStringLiteral("codigo_empresa")).asFloat();
            m_preEtiquetaEncontrada = true;
            const bool amostraPendente = Q_Aux.fieldByName(QStringLiteral("amostra")).asString() == QLatin1String("S") &&
                                         Q_Aux.fieldByName(QStringLiteral("data_coleta_amostra")).isNull();
            if (AbrirLinhaProducao(estadoExecucao.vLinhaProducao))
                vImprimiEtiquetaErro = int(consultas.Q_LinhaProducao.fieldByName(QStringLiteral("imprime_etiqueta_erro")).asInteger());
            else
                caixa.vERRO = mensagens_erro::ERROR_0014;
            // The sample check comes last and wins over the line check.
            if (amostraPendente)
                caixa.vERRO = mensagens_erro::ERROR_0018;
        }
    }
    if (caixa.vERRO.isEmpty()) {
        Q_Aux.clearSql();
        Q_Aux.addLine(QStringLiteral("select e.sif from talvo_fis.empresa e where e.codigo_empresa = :codigo_empresa"));
        Q_Aux.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(caixa.vEmpresa);
        Q_Aux.open();
        caixa.codigoSIF = int(Q_Aux.fieldByName(QStringLiteral("sif")).asInteger());
    }
    if (caixa.vERRO.isEmpty()) {
        caixa.FTemperatura = caixa.FRetorno.mid(19, 1);
        caixa.FTipoLinha = caixa.FRetorno.mid(20, 1);
        caixa.FPeso = caixa.FRetorno.mid(25);
        caixa.FPeso.remove(caixa.FPeso.indexOf(QLatin1Char('g')), caixa.FPeso.contains(QLatin1Char('g')) ? 1 : 0);
        bool ok = false;
        const double gramas = caixa.FPeso.toDouble(&ok);
        caixa.Peso_Gravar = ok ? gramas / 1000 : 0;
        if (!ok || caixa.Peso_Gravar <= 0)
            caixa.vERRO = mensagens_erro::ERROR_0002;
        caixa.FPecas = caixa.FRetorno.mid(22, 2);
        if (parametros.vEsteira == QLatin1String("Asuan") && (caixa.FPecas.isEmpty() || caixa.FPecas == QLatin1String("00")) && caixa.vERRO.isEmpty())
            caixa.vERRO = mensagens_erro::ERROR_0010;
    }
    if (caixa.vERRO.isEmpty()) {
        caixa.Operacao = consultas.Q_LinhaProducao.fieldByName(QStringLiteral("Tipo_Processo")).asString();
        caixa.v_origem = caixa.Operacao;
        static const QHash<QString, QString> origens = {{QStringLiteral("D"), QStringLiteral("P")},
                                                        {QStringLiteral("E"), QStringLiteral("E")},
                                                        {QStringLiteral("M"), QStringLiteral("M")},
                                                        {QStringLiteral("I"), QStringLiteral("I")},
                                                        {QStringLiteral("T"), QStringLiteral("T")}};
        estadoExecucao.Origem = origens.value(caixa.Operacao, estadoExecucao.Origem);
        if (parametros.utiliza_rendimento.isNull() || parametros.utiliza_rendimento.toString().isEmpty()) {
            const QVariant valor = ValorConfiguracao(QStringLiteral("utiliza_rendimento"));
            parametros.utiliza_rendimento = valor.isNull() ? QVariant(0) : valor;
        }
    }
    if (caixa.vERRO.isEmpty())
        CarregarDetalhesProduto(parametros, consultas, estadoExecucao, caixa, caixa.FCodigoProduto);
    if (caixa.vERRO.isEmpty()) {
        const qlonglong pecas = inteiro(caixa.FPecas);
        if (pecas < caixa.peca_minima)
            caixa.vERRO = mensagens_erro::ERROR_0011;
        else if (pecas > caixa.peca_maxima)
            caixa.vERRO = mensagens_erro::ERROR_0012;
    }
    if (caixa.vERRO.isEmpty())
        CalcularPeso(consultas, caixa);
    if (caixa.vERRO.isEmpty() && !caixa.FCodigoProduto.trimmed().isEmpty() && caixa.utilizaControlePC) {
        Q_ValidarEtiqueta.close();
        Q_ValidarEtiqueta.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(caixa.FCodigoProduto.trimmed());
        Q_ValidarEtiqueta.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP"))
            .setAsFloat(consultas.Q_DetalhesProduto.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat());
        Q_ValidarEtiqueta.open();
        if (inteiro(caixa.FPecas) > Q_ValidarEtiqueta.fieldByName(QStringLiteral("QUANTIDADE_PC_RESTANTE")).asFloat())
            caixa.vERRO = mensagens_erro::ERROR_0017;
    }
    if (caixa.vERRO.isEmpty())
        SepararLote(consultas, estadoExecucao, caixa);

    // The warehouse is read only for a box to record: a box refused before
    // its line was found has no line row to read it from.
    if (!caixa.vERRO.isEmpty())
        return;
    if (estado.Q_Processo.isActive() && !estado.Q_Processo.isEmpty() &&
        estado.Q_Processo.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat() > 0)
        caixa.codigo_almoxarifado = estado.Q_Processo.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat();
    else if (!consultas.Q_LinhaProducao.fieldByName(QStringLiteral("codigo_almoxarifado_producao")).isNull())
        caixa.codigo_almoxarifado = consultas.Q_LinhaProducao.fieldByName(QStringLiteral("codigo_almoxarifado_producao")).asFloat();
    else
        caixa.codigo_almoxarifado = consultas.Q_OrdemProducao.isActive() ? consultas.Q_OrdemProducao.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat() : 0;
    platform::traceStep("consultas");
    GravarCaixa();
}

void TThreadLeitura::GravarCaixa()
{
    Q_Aux.clearSql();
    Q_Aux.addLine(QStringLiteral("select nextval('talvo_pcp.sq_lote_entrada') id_lote_entrada from dual"));
    Q_Aux.open();
    caixa.vIdLoteEntrada = Q_Aux.fieldByName(QStringLiteral("id_lote_entrada")).asFloat();

    const QVariant producaoParametro = estado.Q_Parametros.fieldByName(QStringLiteral("PRODUCAO")).asVariant();
    caixa.v_especieMovimento = BuscaValor(QStringLiteral("TALVO_MAT.TIPO_MOVIMENTACAO"), QStringLiteral("CODIGO_ESPECIE"),
                                          QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), producaoParametro)
                                   .toString();

    estado.Monitoragem(QStringLiteral("Gerando Numero Caixa"));
    const QString numeroCaixa = GerarNumeroCaixaLinha(estadoExecucao.vLinhaProducao);
    estado.Monitoragem(QStringLiteral("Gerado Numero Caixa:") + numeroCaixa);

    db::Query &q = Q_InsereLoteEntrada;
    auto p = [&q](const char *name) -> db::Param & { return q.paramByName(QString::fromLatin1(name)); };
    const QDateTime dataEtiqueta = DataHoraServidor();

    // The lot entry, the order's produced quantity and the success row land
    // together: a box is either fully recorded or not at all, so a later
    // reading of the same pre-label can never record it twice.
    db::Transaction transacao;
    p("id_lote_entrada").setAsFloat(caixa.vIdLoteEntrada);
    p("numero_caixa").setAsString(numeroCaixa);
    p("data_producao").setAsVariant(caixa.data_producao, db::ParamType::DateTime);
    p("sequencial_produto").setAsFloat(caixa.FSequencialProduto.toDouble());
    p("peso").setAsFloat(caixa.Peso_Gravar);
    p("tipo_movimento").setAsVariant(producaoParametro, db::ParamType::Double);
    p("especie_movimento").setAsString(caixa.v_especieMovimento);
    p("data_validade").setAsVariant(caixa.data_Validade, db::ParamType::DateTime);
    p("quantidade").setAsFloat(double(inteiro(caixa.FPecas)));
    p("tipo_embalagem").setAsInteger(1);
    p("tara_total").setAsFloat(caixa.p_tara);
    p("reprocessamento").setAsInteger(0);
    p("reimpressao").setAsInteger(0);
    p("codigo_almoxarifado").setAsFloat(caixa.codigo_almoxarifado);
    p("tara_embalagem").setAsFloat(caixa.tara_embalagem);
    p("tara_caixa").setAsFloat(caixa.peso_embalagem_externa);
    p("data_etiqueta").setAsDateTime(dataEtiqueta);
    p("id_idioma").setAsFloat(parametros.idioma != 0 ? parametros.idioma : estadoExecucao.idioma_padrao);
    p("data_impressa").setAsVariant(caixa.data_impressa, db::ParamType::DateTime);
    p("sexo").setAsString(caixa.sexo);
    p("origem").setAsString(estadoExecucao.Origem);
    p("nome_terminal").setAsString(parametros.estacao);
    p("id_tabela_pcp").setAsVariant(consultas.Q_DetalhesProduto.fieldByName(QStringLiteral("ID_TABELA_PCP")).asVariant(), db::ParamType::Double);
    p("id_item_tabela_pcp").setAsVariant(consultas.Q_DetalhesProduto.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asVariant(), db::ParamType::Double);
    p("id_parametro_lote").setAsFloat(estadoExecucao.parametro_lote);
    p("id_linha_producao").setAsInteger(estadoExecucao.vLinhaProducao);
    p("codigo_sif").setAsInteger(caixa.codigoSIF);
    p("id_ordem_venda").setAsVariant(consultas.Q_DetalhesProduto.fieldByName(QStringLiteral("ID_ORDEM_VENDA")).asVariant(), db::ParamType::Double);
    p("data_abate").setAsVariant(caixa.data_abate, db::ParamType::DateTime);
    p("peso_padrao_real").setAsFloat(caixa.vPesoPadraoReal);
    p("id_processo").setAsFloat(caixa.vIdProcesso);
    q.execSql();
    VerificaQuantidadeProduzida(consultas, caixa);
    GravarProducaoAutomatica(numeroOuNulo(caixa.FNumeroCaixa), caixa.vIdLoteEntrada, caixa.data_producao, caixa.FRetorno,
                             mensagens_erro::GeradoLoteEntrada, caixa.numero_op.isEmpty() ? QVariant() : QVariant(caixa.numero_op.toDouble()),
                             estadoExecucao.vLinhaProducao);
    transacao.commit();
    platform::traceStep("gravado");

    GerarEtiqueta(parametros, consultas, estadoExecucao, caixa, 1, numeroCaixa);
    platform::traceStep("confirmado");
    // A box whose label failed gets its one reply and row from the refusal step.
    if (!caixa.vERRO.isEmpty())
        return;
    if (parametros.vEsteira == QLatin1String("Torfresma"))
        EnviarRespostaEsteira(QStringLiteral("200: Transação OK"));
    Aguardando();
    ExecutaBotaoAtualizar();
}

void TThreadLeitura::RegistrarRecusa()
{
    // A refusal without a box text (a link failure) is no box: the text of
    // the box before stays the one a repetition is measured against.
    if (comparaTextoAnterior() && !caixa.FRetorno.isEmpty())
        FStringAnterior = caixa.FRetorno;
    const QVariant preEtiqueta = caixa.vERRO == mensagens_erro::ERROR_0004 ? QVariant() : numeroOuNulo(caixa.FNumeroCaixa);
    // Only a box refused after its recording (ERROR_9992) has a lot entry.
    const QVariant loteEntrada = caixa.vIdLoteEntrada > 0 ? QVariant(caixa.vIdLoteEntrada) : QVariant();
    const double chave = GravarProducaoAutomatica(preEtiqueta, loteEntrada, caixa.data_producao,
                                                  textoDaCaixa(), caixa.vERRO,
                                                  caixa.numero_op.isEmpty() ? QVariant() : QVariant(caixa.numero_op.toDouble()),
                                                  linhaDaRecusa());
    if (vImprimiEtiquetaErro == 1)
        ImpressaoErro(1, estadoExecucao.idioma_padrao, QString::number(chave, 'f', 0));
    // A text that is no box is answered as the unexpected error it used to
    // be, on both server conveyors, but the run goes on.
    if (esteiraCliente() && caixa.vERRO.startsWith(mensagens_erro::ERROR_9999))
        EnviarRespostaEsteira(QStringLiteral("500: ") + caixa.vERRO);
    else if (parametros.vEsteira == QLatin1String("Torfresma"))
        EnviarRespostaEsteira(QStringLiteral("400: ") + caixa.vERRO);
    Aguardando();
    ExecutaBotaoAtualizar();
}

void TThreadLeitura::RegistrarExcecao(const QString &mensagem)
{
    try {
        estado.Monitoragem(QStringLiteral("ERRO: \"except on E : Exception do\"") + mensagem);
        caixa.vERRO = mensagens_erro::ERROR_9999;
        if (esteiraCliente())
            EnviarRespostaEsteira(QStringLiteral("500: ") + mensagens_erro::erroGeral(mensagem));
        estado.vErroThread = true;
        GravarProducaoAutomatica(numeroOuNulo(caixa.FNumeroCaixa), QVariant(), caixa.data_producao, textoDaCaixa(),
                                 mensagens_erro::erroGeral(mensagem), QVariant(), estadoExecucao.vLinhaProducao);
        ExecutaBotaoAtualizar();
    } catch (const std::exception &e) {
        // The log itself failed: the run ends all the same.
        estado.Monitoragem(QStringLiteral("ERRO: ") + QString::fromUtf8(e.what()));
    }
}

void TThreadLeitura::RecusarSemBanco(TRecuperacaoConexao &recuperacao, const QString &falha)
{
    if (comparaTextoAnterior() && !caixa.FRetorno.isEmpty())
        FStringAnterior = caixa.FRetorno;
    // A recorded box whose label failed keeps that refusal and its lot
    // entry, so it is offered for printing again once the database is back.
    const bool gravada = caixa.vERRO == mensagens_erro::ERROR_9992 && caixa.vIdLoteEntrada > 0;
    if (!gravada)
        caixa.vERRO = mensagens_erro::ERROR_9999;
    const QString mensagem = gravada ? caixa.vERRO : mensagens_erro::erroGeral(falha);
    estado.Monitoragem(QStringLiteral("ERRO: ") + (gravada ? mensagem + QStringLiteral(" - ") + falha : mensagem));
    RegistroProducaoAutomatica registro;
    registro.dataCriacao = recuperacao.horaDoServidor();
    registro.idLinhaProducao = linhaDaRecusa();
    registro.idPreEtiqueta = numeroOuNulo(caixa.FNumeroCaixa);
    if (gravada)
        registro.idLoteEntrada = caixa.vIdLoteEntrada;
    registro.dataProducao = caixa.data_producao;
    registro.stringPlc = textoDaCaixaNaColuna(textoDaCaixa());
    registro.mensagemErro = mensagem;
    registro.idTabelaPcp = caixa.numero_op.isEmpty() ? QVariant() : QVariant(caixa.numero_op.toDouble());
    // The row is on disk before the conveyor hears of the box.
    try {
        recuperacao.guardar(registro);
    } catch (const std::exception &e) {
        estado.Monitoragem(QStringLiteral("ERRO: registro da produção perdido (") + QString::fromUtf8(e.what()) +
                           QStringLiteral("): ") + mensagem + QStringLiteral(" / ") + textoDaCaixa().toString());
    }
    if (esteiraCliente())
        EnviarRespostaEsteira((gravada ? QStringLiteral("400: ") : QStringLiteral("500: ")) + mensagem);
    // The PLC holds its line until the station is ready again.
    if (auto *asuan = qobject_cast<TVinculoAsuan *>(m_vinculo.get()))
        asuan->Aguardando();
}

void TThreadLeitura::FecharLinks()
{
    // The link lives on the user-interface thread and is closed there; it
    // is this run's own, whatever run the form has started since.
    QMetaObject::invokeMethod(m_vinculo.get(), &TVinculoEsteira::Desconectar, Qt::QueuedConnection);
}
