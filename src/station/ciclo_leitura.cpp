#include "station/thread_leitura.h"

#include "db/prepared_statement_scope.h"
#include "db/transaction.h"
#include "host/database_routines.h"
#include "platform/step_trace.h"
#include "station/form/estado_estacao.h"
#include "station/links/mensagens_erro.h"
#include "station/log/producao_automatica_log.h"
#include "station/log/recuperacao_conexao.h"
#include "station/links/vinculo_esteira.h"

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
        return vLinhaProducao;
    return int(estado.Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger());
}

QVariant TThreadLeitura::textoDaCaixa() const
{
    const QString &texto = FRetorno.isEmpty() ? FTextoRecebido : FRetorno;
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

void TThreadLeitura::run()
{
    const db::PreparedStatementScope porCaixa;
    TRecuperacaoConexao recuperacao(TAvisosRecuperacao{[this](const QString &linha) { estado.Monitoragem(linha); },
                                                       [this](const QString &texto) { estado.setStatus(texto); }},
                                    TDiarioProducao(TDiarioProducao::caminhoPadrao()), [this] {
        Aguardando();
        ExecutaBotaoAtualizar();
    });
    Aguardando();
    recuperacao.verificarDiario();
    FStringAnterior.clear();
    try {
        while (!paradaPedida()) {
            LimparVariaveis();
            try {
                FRetorno = LerRetornoEsteira();
                if (recuperacao.emRecuperacao()) {
                    if (!FRetorno.isEmpty() || !vERRO.isEmpty())
                        RecusarSemBanco(recuperacao, recuperacao.falha());
                    continue;
                }
                if (!FRetorno.isEmpty())
                    ProcessarCaixa();
                if (!vERRO.isEmpty())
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
    estado.Monitoragem(QStringLiteral("Valor Retorno GetValue(PLC) valido: ") + FRetorno);
    Sincronizar();
    if (comparaTextoAnterior())
        FStringAnterior = FRetorno;

    // A failure reported by the conveyor is refused with the text as it came.
    if (!vERRO.isEmpty())
        return;
    FCodigoProduto = QString::number(inteiro(FRetorno.mid(0, 9)));
    if (FCodigoProduto.isEmpty() || FCodigoProduto == QLatin1String("0"))
        vERRO = mensagens_erro::ERROR_0001;

    if (vERRO.isEmpty()) {
        FNumeroCaixa = FRetorno.mid(9, 10);
        if (FNumeroCaixa.isEmpty() || FNumeroCaixa == QLatin1String("0000000000"))
            vERRO = mensagens_erro::ERROR_0001;
    }
    if (vERRO.isEmpty()) {
        Q_Aux.clearSql();
        Q_Aux.addLine(QStringLiteral("select id_lote_entrada from talvo_pcp.producao_automatica where id_pre_etiqueta = :id_pre_etiqueta and id_lote_entrada is not null"));
        Q_Aux.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(numeroOuNulo(FNumeroCaixa).toDouble());
        Q_Aux.open();
        if (!Q_Aux.isEmpty())
            vERRO = mensagens_erro::ERROR_0005;
    }
    if (vERRO.isEmpty()) {
        Q_Aux.clearSql();
        Q_Aux.addLine(QStringLiteral("select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra, l.codigo_empresa from talvo_pcp.pre_Etiqueta pe, talvo_pcp.linha_producao l where l.id_linha_producao = pe.id_linha_producao and pe.id_pre_etiqueta = :id_pre_etiqueta"));
        Q_Aux.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(numeroOuNulo(FNumeroCaixa).toDouble());
        Q_Aux.open();
        if (Q_Aux.isEmpty()) {
            vERRO = mensagens_erro::ERROR_0004;
        } else {
            vLinhaProducao = int(Q_Aux.fieldByName(QStringLiteral("id_linha_producao")).asInteger());
            vEmpresa = Q_Aux.fieldByName(QStringLiteral("codigo_empresa")).asFloat();
            m_preEtiquetaEncontrada = true;
            const bool amostraPendente = Q_Aux.fieldByName(QStringLiteral("amostra")).asString() == QLatin1String("S") &&
                                         Q_Aux.fieldByName(QStringLiteral("data_coleta_amostra")).isNull();
            if (AbrirLinhaProducao(vLinhaProducao))
                vImprimiEtiquetaErro = int(Q_LinhaProducao.fieldByName(QStringLiteral("imprime_etiqueta_erro")).asInteger());
            else
                vERRO = mensagens_erro::ERROR_0014;
            // The sample check comes last and wins over the line check.
            if (amostraPendente)
                vERRO = mensagens_erro::ERROR_0018;
        }
    }
    if (vERRO.isEmpty()) {
        Q_Aux.clearSql();
        Q_Aux.addLine(QStringLiteral("select e.sif from talvo_fis.empresa e where e.codigo_empresa = :codigo_empresa"));
        Q_Aux.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(vEmpresa);
        Q_Aux.open();
        estado.codigoSIF = int(Q_Aux.fieldByName(QStringLiteral("sif")).asInteger());
    }
    if (vERRO.isEmpty()) {
        FTemperatura = FRetorno.mid(19, 1);
        FTipoLinha = FRetorno.mid(20, 1);
        FPeso = FRetorno.mid(25);
        FPeso.remove(FPeso.indexOf(QLatin1Char('g')), FPeso.contains(QLatin1Char('g')) ? 1 : 0);
        bool ok = false;
        const double gramas = FPeso.toDouble(&ok);
        Peso_Gravar = ok ? gramas / 1000 : 0;
        if (!ok || Peso_Gravar <= 0)
            vERRO = mensagens_erro::ERROR_0002;
        FPecas = FRetorno.mid(22, 2);
        if (vEsteira == QLatin1String("Asuan") && (FPecas.isEmpty() || FPecas == QLatin1String("00")) && vERRO.isEmpty())
            vERRO = mensagens_erro::ERROR_0010;
    }
    if (vERRO.isEmpty()) {
        Operacao = Q_LinhaProducao.fieldByName(QStringLiteral("Tipo_Processo")).asString();
        v_origem = Operacao;
        static const QHash<QString, QString> origens = {{QStringLiteral("D"), QStringLiteral("P")},
                                                        {QStringLiteral("E"), QStringLiteral("E")},
                                                        {QStringLiteral("M"), QStringLiteral("M")},
                                                        {QStringLiteral("I"), QStringLiteral("I")},
                                                        {QStringLiteral("T"), QStringLiteral("T")}};
        Origem = origens.value(Operacao, Origem);
        producao = reprocessa = reimpressao = false;
        if (utiliza_rendimento.isNull() || utiliza_rendimento.toString().isEmpty()) {
            const QVariant valor = ValorConfiguracao(QStringLiteral("utiliza_rendimento"));
            utiliza_rendimento = valor.isNull() ? QVariant(0) : valor;
        }
    }
    if (vERRO.isEmpty())
        CarregarDetalhesProduto(FCodigoProduto);
    if (vERRO.isEmpty()) {
        const qlonglong pecas = inteiro(FPecas);
        if (pecas < peca_minima)
            vERRO = mensagens_erro::ERROR_0011;
        else if (pecas > peca_maxima)
            vERRO = mensagens_erro::ERROR_0012;
    }
    if (vERRO.isEmpty())
        CalcularPeso();
    if (vERRO.isEmpty() && !FCodigoProduto.trimmed().isEmpty() && utilizaControlePC) {
        Q_ValidarEtiqueta.close();
        Q_ValidarEtiqueta.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(FCodigoProduto.trimmed());
        Q_ValidarEtiqueta.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP"))
            .setAsFloat(Q_DetalhesProduto.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat());
        Q_ValidarEtiqueta.open();
        if (inteiro(FPecas) > Q_ValidarEtiqueta.fieldByName(QStringLiteral("QUANTIDADE_PC_RESTANTE")).asFloat())
            vERRO = mensagens_erro::ERROR_0017;
    }
    if (vERRO.isEmpty())
        SepararLote();

    // The warehouse is read only for a box to record: a box refused before
    // its line was found has no line row to read it from.
    if (!vERRO.isEmpty())
        return;
    if (estado.Q_Processo.isActive() && !estado.Q_Processo.isEmpty() &&
        estado.Q_Processo.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat() > 0)
        codigo_almoxarifado = estado.Q_Processo.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat();
    else if (!Q_LinhaProducao.fieldByName(QStringLiteral("codigo_almoxarifado_producao")).isNull())
        codigo_almoxarifado = Q_LinhaProducao.fieldByName(QStringLiteral("codigo_almoxarifado_producao")).asFloat();
    else
        codigo_almoxarifado = Q_OrdemProducao.isActive() ? Q_OrdemProducao.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat() : 0;
    platform::traceStep("consultas");
    GravarCaixa();
}

void TThreadLeitura::GravarCaixa()
{
    Q_Aux.clearSql();
    Q_Aux.addLine(QStringLiteral("select nextval('talvo_pcp.sq_lote_entrada') id_lote_entrada from dual"));
    Q_Aux.open();
    vIdLoteEntrada = Q_Aux.fieldByName(QStringLiteral("id_lote_entrada")).asFloat();

    const QVariant producaoParametro = estado.Q_Parametros.fieldByName(QStringLiteral("PRODUCAO")).asVariant();
    v_especieMovimento = BuscaValor(QStringLiteral("TALVO_MAT.TIPO_MOVIMENTACAO"), QStringLiteral("CODIGO_ESPECIE"),
                                    QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), producaoParametro)
                             .toString();

    estado.Monitoragem(QStringLiteral("Gerando Numero Caixa"));
    const QString numeroCaixa = GerarNumeroCaixaLinha();
    estado.Monitoragem(QStringLiteral("Gerado Numero Caixa:") + numeroCaixa);

    db::Query &q = Q_InsereLoteEntrada;
    auto p = [&q](const char *name) -> db::Param & { return q.paramByName(QString::fromLatin1(name)); };
    const QDateTime dataEtiqueta = DataHoraServidor();

    // The lot entry, the order's produced quantity and the success row land
    // together: a box is either fully recorded or not at all, so a later
    // reading of the same pre-label can never record it twice.
    db::Transaction transacao;
    p("id_lote_entrada").setAsFloat(vIdLoteEntrada);
    p("numero_caixa").setAsString(numeroCaixa);
    p("data_producao").setAsVariant(data_producao, db::ParamType::DateTime);
    p("sequencial_produto").setAsFloat(FSequencialProduto.toDouble());
    p("peso").setAsFloat(Peso_Gravar);
    p("tipo_movimento").setAsVariant(producaoParametro, db::ParamType::Double);
    p("especie_movimento").setAsString(v_especieMovimento);
    p("data_validade").setAsVariant(data_Validade, db::ParamType::DateTime);
    p("quantidade").setAsFloat(double(inteiro(FPecas)));
    p("tipo_embalagem").setAsInteger(1);
    p("tara_total").setAsFloat(p_tara);
    p("reprocessamento").setAsInteger(0);
    p("reimpressao").setAsInteger(0);
    p("codigo_almoxarifado").setAsFloat(codigo_almoxarifado);
    p("tara_embalagem").setAsFloat(tara_embalagem);
    p("tara_caixa").setAsFloat(peso_embalagem_externa);
    p("data_etiqueta").setAsDateTime(dataEtiqueta);
    p("id_idioma").setAsFloat(idioma != 0 ? idioma : idioma_padrao);
    p("data_impressa").setAsVariant(data_impressa, db::ParamType::DateTime);
    p("sexo").setAsString(sexo);
    p("origem").setAsString(Origem);
    p("nome_terminal").setAsString(estado.estacao);
    p("id_tabela_pcp").setAsVariant(Q_DetalhesProduto.fieldByName(QStringLiteral("ID_TABELA_PCP")).asVariant(), db::ParamType::Double);
    p("id_item_tabela_pcp").setAsVariant(Q_DetalhesProduto.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asVariant(), db::ParamType::Double);
    p("id_parametro_lote").setAsFloat(parametro_lote);
    p("id_linha_producao").setAsInteger(vLinhaProducao);
    p("codigo_sif").setAsInteger(estado.codigoSIF);
    p("id_ordem_venda").setAsVariant(Q_DetalhesProduto.fieldByName(QStringLiteral("ID_ORDEM_VENDA")).asVariant(), db::ParamType::Double);
    p("data_abate").setAsVariant(data_abate, db::ParamType::DateTime);
    p("peso_padrao_real").setAsFloat(vPesoPadraoReal);
    p("id_processo").setAsFloat(vIdProcesso);
    q.execSql();
    VerificaQuantidadeProduzida();
    GravarProducaoAutomatica(numeroOuNulo(FNumeroCaixa), vIdLoteEntrada, data_producao, FRetorno,
                             mensagens_erro::GeradoLoteEntrada, numero_op.isEmpty() ? QVariant() : QVariant(numero_op.toDouble()),
                             vLinhaProducao);
    transacao.commit();
    platform::traceStep("gravado");

    GerarEtiqueta(1, numeroCaixa);
    platform::traceStep("confirmado");
    // A box whose label failed gets its one reply and row from the refusal step.
    if (!vERRO.isEmpty())
        return;
    if (vEsteira == QLatin1String("Torfresma"))
        EnviarRespostaEsteira(QStringLiteral("200: Transação OK"));
    Aguardando();
    ExecutaBotaoAtualizar();
}

void TThreadLeitura::RegistrarRecusa()
{
    // A refusal without a box text (a link failure) is no box: the text of
    // the box before stays the one a repetition is measured against.
    if (comparaTextoAnterior() && !FRetorno.isEmpty())
        FStringAnterior = FRetorno;
    const QVariant preEtiqueta = vERRO == mensagens_erro::ERROR_0004 ? QVariant() : numeroOuNulo(FNumeroCaixa);
    // Only a box refused after its recording (ERROR_9992) has a lot entry.
    const QVariant loteEntrada = vIdLoteEntrada > 0 ? QVariant(vIdLoteEntrada) : QVariant();
    const double chave = GravarProducaoAutomatica(preEtiqueta, loteEntrada, data_producao,
                                                  textoDaCaixa(), vERRO,
                                                  numero_op.isEmpty() ? QVariant() : QVariant(numero_op.toDouble()),
                                                  linhaDaRecusa());
    if (vImprimiEtiquetaErro == 1)
        ImpressaoErro(1, idioma_padrao, QString::number(chave, 'f', 0));
    // A text that is no box is answered as the unexpected error it used to
    // be, on both server conveyors, but the run goes on.
    if (esteiraCliente() && vERRO.startsWith(mensagens_erro::ERROR_9999))
        EnviarRespostaEsteira(QStringLiteral("500: ") + vERRO);
    else if (vEsteira == QLatin1String("Torfresma"))
        EnviarRespostaEsteira(QStringLiteral("400: ") + vERRO);
    Aguardando();
    ExecutaBotaoAtualizar();
}

void TThreadLeitura::RegistrarExcecao(const QString &mensagem)
{
    try {
        estado.Monitoragem(QStringLiteral("ERRO: \"except on E : Exception do\"") + mensagem);
        vERRO = mensagens_erro::ERROR_9999;
        if (esteiraCliente())
            EnviarRespostaEsteira(QStringLiteral("500: ") + vERRO + QLatin1Char('-') + mensagem);
        estado.vErroThread = true;
        GravarProducaoAutomatica(numeroOuNulo(FNumeroCaixa), QVariant(), data_producao, textoDaCaixa(),
                                 vERRO + QLatin1Char('-') + mensagem, QVariant(), vLinhaProducao);
        ExecutaBotaoAtualizar();
    } catch (const std::exception &e) {
        // The log itself failed: the run ends all the same.
        estado.Monitoragem(QStringLiteral("ERRO: ") + QString::fromUtf8(e.what()));
    }
}

void TThreadLeitura::RecusarSemBanco(TRecuperacaoConexao &recuperacao, const QString &falha)
{
    if (comparaTextoAnterior() && !FRetorno.isEmpty())
        FStringAnterior = FRetorno;
    vERRO = mensagens_erro::ERROR_9999;
    const QString mensagem = vERRO + QLatin1Char('-') + falha;
    estado.Monitoragem(QStringLiteral("ERRO: ") + mensagem);
    RegistroProducaoAutomatica registro;
    registro.dataCriacao = QDateTime::currentDateTime();
    registro.idLinhaProducao = linhaDaRecusa();
    registro.idPreEtiqueta = numeroOuNulo(FNumeroCaixa);
    registro.dataProducao = data_producao;
    registro.stringPlc = textoDaCaixaNaColuna(textoDaCaixa());
    registro.mensagemErro = mensagem;
    // The row is on disk before the conveyor hears of the box.
    try {
        recuperacao.guardar(registro);
    } catch (const std::exception &e) {
        estado.Monitoragem(QStringLiteral("ERRO: registro da produção perdido (") + QString::fromUtf8(e.what()) +
                           QStringLiteral("): ") + mensagem + QStringLiteral(" / ") + textoDaCaixa().toString());
    }
    if (esteiraCliente())
        EnviarRespostaEsteira(QStringLiteral("500: ") + mensagem);
}

void TThreadLeitura::FecharLinks()
{
    // The link lives on the user-interface thread and is closed there; it
    // is this run's own, whatever run the form has started since.
    QMetaObject::invokeMethod(m_vinculo.get(), &TVinculoEsteira::Desconectar, Qt::QueuedConnection);
}
