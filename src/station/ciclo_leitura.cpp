#include "station/thread_leitura.h"

#include "db/database.h"
#include "db/prepared_statement_scope.h"
#include "db/transaction.h"
#include "host/database_routines.h"
#include "platform/step_trace.h"
#include "station/box/montagem_caixa.h"
#include "station/box/ordem_producao.h"
#include "station/box/pedido_etiqueta.h"
#include "station/box/registro_caixa.h"
#include "station/box/separacao_lote.h"
#include "station/box/mensagens_erro.h"
#include "station/links/caixa_lida.h"
#include "station/log/posse_diario.h"
#include "station/log/producao_automatica_log.h"
#include "station/log/recuperacao_conexao.h"
#include "station/links/vinculo_esteira.h"
#include "station/publicacao_estado.h"

#include <QHash>
#include <stdexcept>

namespace {

// A number of the box text that is no whole number is an unexpected error
// of the turn: no link hands one up, so it is not a refusal.
std::runtime_error naoInteiro(const QString &texto)
{
    return std::runtime_error(motivoNaoInteiro(texto).toStdString());
}

} // namespace

int TThreadLeitura::linhaDaRecusa() const
{
    if (m_preEtiquetaEncontrada)
        return estadoExecucao.vLinhaProducao;
    return int(estado.Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger());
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
    if (posseDiario)
        recuperacao.vigiarPosse(*posseDiario);
    Aguardando();
    recuperacao.verificarDiario();
    TPublicacaoEstado publicacao(*db::registry::get(Q_InsereProducao_Automatica.databaseName()).connection(), estado.estacao,
                                 int(estado.Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger()),
                                 vinculo(), [this](const QString &linha) { estado.Monitoragem(linha); });
    try {
        while (!paradaPedida()) {
            if (!caixa.FRetorno.isEmpty() || !caixa.vERRO.isEmpty())
                publicacao.caixa(caixa.vERRO);
            publicacao.banco(recuperacao.emRecuperacao());
            LimparVariaveis();
            try {
                LerRetornoEsteira();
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
                if (!recuperacao.conexaoPerdida(e))
                    throw;
                RecusarSemBanco(recuperacao, QString::fromUtf8(e.what()));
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
    estado.guarda.lembrar(caixa.FRetorno);

    // A failure reported by the conveyor is refused with the text as it came.
    if (!caixa.vERRO.isEmpty())
        return;
    // The box steps in their order: each may refuse the box (vERRO), and
    // the first refusal ends it.
    using Passo = void (TThreadLeitura::*)();
    static constexpr Passo passos[] = {
        &TThreadLeitura::LerProdutoEPreEtiqueta, &TThreadLeitura::VerificarCaixaNaoUsada,
        &TThreadLeitura::AbrirPreEtiquetaDaCaixa, &TThreadLeitura::LerSifDaEmpresa,
        &TThreadLeitura::LerPesoEPecas, &TThreadLeitura::LerOperacaoDaLinha,
        &TThreadLeitura::CarregarProdutoDaCaixa, &TThreadLeitura::VerificarPecasDoItem,
        &TThreadLeitura::CalcularPesoDaCaixa, &TThreadLeitura::VerificarPecasRestantes,
        &TThreadLeitura::SepararLoteDaCaixa};
    for (const Passo passo : passos) {
        (this->*passo)();
        if (!caixa.vERRO.isEmpty())
            return;
    }
    LerAlmoxarifado();
    platform::traceStep("consultas");
    GravarCaixa();
}

void TThreadLeitura::LerProdutoEPreEtiqueta()
{
    if (!caixa.lida.produto)
        throw naoInteiro(caixa.lida.produtoLido);
    caixa.FCodigoProduto = QString::number(*caixa.lida.produto);
    if (caixa.FCodigoProduto.isEmpty() || caixa.FCodigoProduto == QLatin1String("0")) {
        caixa.vERRO = mensagens_erro::ERROR_0001;
        return;
    }
    caixa.FNumeroCaixa = caixa.lida.preEtiqueta;
    if (caixa.FNumeroCaixa.isEmpty() || caixa.FNumeroCaixa == QLatin1String("0000000000"))
        caixa.vERRO = mensagens_erro::ERROR_0001;
}

void TThreadLeitura::VerificarCaixaNaoUsada()
{
    Q_LoteDaPreEtiqueta.close();
    Q_LoteDaPreEtiqueta.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(numeroOuNulo(caixa.FNumeroCaixa).toDouble());
    Q_LoteDaPreEtiqueta.open();
    if (!Q_LoteDaPreEtiqueta.isEmpty())
        caixa.vERRO = mensagens_erro::ERROR_0005;
}

void TThreadLeitura::AbrirPreEtiquetaDaCaixa()
{
    // A pre-label found as the box was read has its line open already.
    if (!caixa.preEtiquetaLida || caixa.preEtiquetaLida->id != numeroOuNulo(caixa.FNumeroCaixa).toDouble()) {
        db::Query &q = Q_PreEtiquetaDaCaixa;
        q.close();
        q.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(numeroOuNulo(caixa.FNumeroCaixa).toDouble());
        q.open();
        if (q.isEmpty()) {
            caixa.vERRO = mensagens_erro::ERROR_0004;
            return;
        }
        estadoExecucao.vLinhaProducao = int(q.fieldByName(QStringLiteral("id_linha_producao")).asInteger());
        m_preEtiquetaEncontrada = true;
        caixa.preEtiquetaLida = PreEtiquetaLida(q, q.fieldByName(QStringLiteral("codigo_empresa")).asFloat());
        if (AbrirLinhaProducao(estadoExecucao.vLinhaProducao))
            vImprimiEtiquetaErro = int(consultas.Q_LinhaProducao.fieldByName(QStringLiteral("imprime_etiqueta_erro")).asInteger());
        else
            caixa.vERRO = mensagens_erro::ERROR_0014;
    }
    caixa.vEmpresa = caixa.preEtiquetaLida->codigoEmpresa;
    // The sample check comes last and wins over the line check.
    if (caixa.preEtiquetaLida->amostraPendente)
        caixa.vERRO = mensagens_erro::ERROR_0018;
}

void TThreadLeitura::LerSifDaEmpresa()
{
    Q_SifEmpresa.close();
    Q_SifEmpresa.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(caixa.vEmpresa);
    Q_SifEmpresa.open();
    caixa.codigoSIF = int(Q_SifEmpresa.fieldByName(QStringLiteral("sif")).asInteger());
}

void TThreadLeitura::LerPesoEPecas()
{
    const TCaixaLida &lida = caixa.lida;
    caixa.FTemperatura = lida.temperatura;
    caixa.FTipoLinha = lida.tipoLinha;
    caixa.pesoBruto = lida.gramas.value_or(0) / 1000;
    if (!lida.gramas || caixa.pesoBruto <= 0)
        caixa.vERRO = mensagens_erro::ERROR_0002;
    caixa.FPecas = lida.pecas.value_or(0);
    if (m_vinculo->informaPecas() && (lida.pecasLidas.isEmpty() || lida.pecasLidas == QLatin1String("00")) &&
        caixa.vERRO.isEmpty())
        caixa.vERRO = mensagens_erro::ERROR_0010;
}

void TThreadLeitura::LerOperacaoDaLinha()
{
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

void TThreadLeitura::CarregarProdutoDaCaixa()
{
    CarregarDetalhesProduto(parametros, consultas, estadoExecucao, caixa, caixa.FCodigoProduto);
}

void TThreadLeitura::VerificarPecasDoItem()
{
    if (!caixa.lida.pecas)
        throw naoInteiro(caixa.lida.pecasLidas);
    if (caixa.FPecas < caixa.peca_minima)
        caixa.vERRO = mensagens_erro::ERROR_0011;
    else if (caixa.FPecas > caixa.peca_maxima)
        caixa.vERRO = mensagens_erro::ERROR_0012;
}

void TThreadLeitura::CalcularPesoDaCaixa()
{
    CalcularPeso(consultas, caixa);
}

void TThreadLeitura::VerificarPecasRestantes()
{
    if (caixa.FCodigoProduto.trimmed().isEmpty() || !caixa.utilizaControlePC)
        return;
    Q_ValidarEtiqueta.close();
    Q_ValidarEtiqueta.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(caixa.FCodigoProduto.trimmed());
    Q_ValidarEtiqueta.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP"))
        .setAsFloat(consultas.Q_DetalhesProduto.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat());
    Q_ValidarEtiqueta.open();
    if (caixa.FPecas > Q_ValidarEtiqueta.fieldByName(QStringLiteral("QUANTIDADE_PC_RESTANTE")).asFloat())
        caixa.vERRO = mensagens_erro::ERROR_0017;
}

void TThreadLeitura::SepararLoteDaCaixa()
{
    SepararLote(consultas, estadoExecucao, caixa);
}

void TThreadLeitura::LerAlmoxarifado()
{
    // The warehouse is read only for a box to record: a box refused before
    // its line was found has no line row to read it from.
    if (estado.Q_Processo.isActive() && !estado.Q_Processo.isEmpty() &&
        estado.Q_Processo.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat() > 0)
        caixa.codigo_almoxarifado = estado.Q_Processo.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat();
    else if (!consultas.Q_LinhaProducao.fieldByName(QStringLiteral("codigo_almoxarifado_producao")).isNull())
        caixa.codigo_almoxarifado = consultas.Q_LinhaProducao.fieldByName(QStringLiteral("codigo_almoxarifado_producao")).asFloat();
    else
        caixa.codigo_almoxarifado = consultas.Q_OrdemProducao.isActive() ? consultas.Q_OrdemProducao.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat() : 0;
}

void TThreadLeitura::GravarCaixa()
{
    Q_SequenciaLoteEntrada.close();
    Q_SequenciaLoteEntrada.open();
    caixa.vIdLoteEntrada = Q_SequenciaLoteEntrada.fieldByName(QStringLiteral("id_lote_entrada")).asFloat();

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
    p("peso").setAsFloat(caixa.pesoLiquido);
    p("tipo_movimento").setAsVariant(producaoParametro, db::ParamType::Double);
    p("especie_movimento").setAsString(caixa.v_especieMovimento);
    p("data_validade").setAsVariant(caixa.data_Validade, db::ParamType::DateTime);
    p("quantidade").setAsFloat(caixa.FPecas);
    p("tipo_embalagem").setAsInteger(1);
    p("tara_total").setAsFloat(caixa.taras.total);
    p("reprocessamento").setAsInteger(0);
    p("reimpressao").setAsInteger(0);
    p("codigo_almoxarifado").setAsFloat(caixa.codigo_almoxarifado);
    p("tara_embalagem").setAsFloat(caixa.taras.embalagem);
    p("tara_caixa").setAsFloat(caixa.taras.embalagemExterna);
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
    GravarProducaoAutomatica(RegistroDaCaixa(caixa, estadoExecucao.vLinhaProducao, mensagens_erro::GeradoLoteEntrada));
    transacao.commit();
    platform::traceStep("gravado");

    GerarEtiqueta(parametros, consultas, estadoExecucao, caixa, 1, numeroCaixa);
    platform::traceStep("confirmado");
    // A box whose label failed gets its one reply and row from the refusal step.
    if (!caixa.vERRO.isEmpty())
        return;
    Responder(TDesfechoCaixa::Tipo::Gravada);
    Aguardando();
    ExecutaBotaoAtualizar();
}

void TThreadLeitura::RegistrarRecusa()
{
    // A refusal without a box text (a link failure) is no box: the text of
    // the box before stays the one a repetition is measured against.
    estado.guarda.lembrar(caixa.FRetorno);
    // Only a box refused after its recording (ERROR_9992) has a lot entry.
    RegistroProducaoAutomatica registro = RegistroDaCaixa(caixa, linhaDaRecusa(), caixa.vERRO);
    if (caixa.vERRO == mensagens_erro::ERROR_0004)
        registro.idPreEtiqueta.clear();
    const double chave = GravarProducaoAutomatica(registro);
    if (vImprimiEtiquetaErro == 1)
        ImpressaoErro(1, estadoExecucao.idioma_padrao, QString::number(chave, 'f', 0));
    // A text that is no box is answered as the unexpected error it used to
    // be, but the run goes on.
    Responder(caixa.vERRO.startsWith(mensagens_erro::ERROR_9999) ? TDesfechoCaixa::Tipo::ErroGeral : TDesfechoCaixa::Tipo::Recusada,
              caixa.vERRO);
    Aguardando();
    ExecutaBotaoAtualizar();
}

void TThreadLeitura::RegistrarExcecao(const QString &mensagem)
{
    try {
        estado.Monitoragem(QStringLiteral("ERRO: \"except on E : Exception do\"") + mensagem);
        caixa.vERRO = mensagens_erro::ERROR_9999;
        Responder(TDesfechoCaixa::Tipo::ErroGeral, mensagens_erro::erroGeral(mensagem));
        estado.respostasGuardadas.esquecer(m_caixaDaResposta);
        estado.vErroThread = true;
        // The turn failed part-way: the row names neither a lot entry nor an order.
        RegistroProducaoAutomatica registro = RegistroDaCaixa(caixa, estadoExecucao.vLinhaProducao, mensagens_erro::erroGeral(mensagem));
        registro.idLoteEntrada.clear();
        registro.idTabelaPcp.clear();
        GravarProducaoAutomatica(registro);
        ExecutaBotaoAtualizar();
    } catch (const std::exception &e) {
        // The log itself failed: the run ends all the same.
        estado.Monitoragem(QStringLiteral("ERRO: ") + QString::fromUtf8(e.what()));
    }
}

void TThreadLeitura::RecusarSemBanco(TRecuperacaoConexao &recuperacao, const QString &falha)
{
    estado.guarda.lembrar(caixa.FRetorno);
    // A recorded box whose label failed keeps that refusal and its lot
    // entry, so it is offered for printing again once the database is back.
    const bool gravada = caixa.vERRO == mensagens_erro::ERROR_9992 && caixa.vIdLoteEntrada > 0;
    if (!gravada)
        caixa.vERRO = mensagens_erro::ERROR_9999;
    const QString mensagem = gravada ? caixa.vERRO : mensagens_erro::erroGeral(falha);
    estado.Monitoragem(QStringLiteral("ERRO: ") + (gravada ? mensagem + QStringLiteral(" - ") + falha : mensagem));
    RegistroProducaoAutomatica registro = RegistroDaCaixa(caixa, linhaDaRecusa(), mensagem);
    registro.dataCriacao = recuperacao.horaDoServidor();
    if (!gravada)
        registro.idLoteEntrada.clear();
    registro.stringPlc = textoDaCaixaNaColuna(registro.stringPlc);
    // The row is on disk before the conveyor hears of the box.
    try {
        recuperacao.guardar(registro);
    } catch (const std::exception &e) {
        estado.Monitoragem(QStringLiteral("ERRO: registro da produção perdido (") + QString::fromUtf8(e.what()) +
                           QStringLiteral("): ") + mensagem + QStringLiteral(" / ") + registro.stringPlc.toString());
    }
    Responder(gravada ? TDesfechoCaixa::Tipo::Recusada : TDesfechoCaixa::Tipo::ErroGeral, mensagem, true);
    // Refused only because the database was out: sent again, it is a new box.
    if (!gravada)
        estado.respostasGuardadas.esquecer(m_caixaDaResposta);
    // The PLC holds its line until the station is ready again.
    m_vinculo->Pronto();
}

void TThreadLeitura::FecharLinks()
{
    // The link lives on the user-interface thread and is closed there; it
    // is this run's own, whatever run the form has started since.
    QMetaObject::invokeMethod(m_vinculo.get(), &TVinculoEsteira::Desconectar, Qt::QueuedConnection);
}
