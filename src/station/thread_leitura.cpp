#include "station/thread_leitura.h"

#include "host/database_routines.h"
#include "platform/operator_dialogs.h"
#include "station/box/mensagens_erro.h"
#include "station/log/diario_producao.h"
#include "station/log/impressao_erro.h"
#include "station/log/posse_diario.h"
#include "station/log/producao_automatica_log.h"

TThreadLeitura::TThreadLeitura(TEstacaoExecucao &estado_, QLineEdit *AEdit)
    : estado(estado_), FEdit(AEdit)
{
    // A run starts from nothing its predecessor received: a text that came
    // while the station was stopped is never recorded.
    for (HandOver *campo : {&estado.vRetornoComPortLeitor, &estado.vRetornoComPortBalanca, &estado.vRetornossClientBalanca})
        campo->clear();
    estado.vRetornossClientAutomatizacao.clear();
    estado.vRetornossServerAutomatizacao.clear();
    estado.guarda.novaExecucao();
    db::Query &linha = estado.Q_Empresa;
    parametros.estacao = estado.estacao;
    parametros.vEsteira = linha.fieldByName(QStringLiteral("FORNECEDOR_ESTEIRA_AUTOMAT")).asString();
    parametros.Q_Empresa = &estado.Q_Empresa;
    parametros.Q_Parametros = &estado.Q_Parametros;
    parametros.Q_ParametrosProducao = &estado.Q_ParametrosProducao;
    parametros.Q_Processo = &estado.Q_Processo;
    parametros.AbrirParametros = [this](double codigoEmpresa) { estado.AbrirParametros(codigoEmpresa); };
    parametros.Monitoragem = [this](const QString &texto) { estado.Monitoragem(texto); };
    vImprimiEtiquetaErro = int(linha.fieldByName(QStringLiteral("IMPRIME_ETIQUETA_ERRO")).asInteger());
    CriaQuerys();
    TomarDiario();
    if (TipoDoVinculo(parametros.vEsteira) != TipoVinculo::Asuan) {
        CriarVinculo(VerificarPerifericos());
        return;
    }
    TPartidaVinculo partida;
    partida.tags = TagsDoPLC();
    CriarVinculo(std::move(partida));
}

void TThreadLeitura::CriarVinculo(TPartidaVinculo partida)
{
    m_vinculo = CriarVinculoEsteira(*this, parametros.vEsteira, std::move(partida));
    try {
        m_vinculo->Conectar();
    } catch (const FalhaPartidaVinculo &falha) {
        const QString codigo = mensagens_erro::mensagemDaFalha(falha.falha, falha.causa);
        if (falha.avisarOperador)
            platform::messageBox(QMessageBox::Warning, QStringLiteral(".:: Advertência ::."), codigo);
        FalhaNaPartida(codigo, falha.causa, falha.linhaDoLog);
        throw AbortoSilencioso{};
    }
}

TVinculoAsuan::Tags TThreadLeitura::TagsDoPLC() const
{
    db::Query &empresa = estado.Q_Empresa;
    TVinculoAsuan::Tags tags;
    tags.linhaSelecionada = int(empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger());
    tags.linhaDaExecucao = estadoExecucao.vLinhaProducao;
    try {
        db::Query Q_ParametrosPLC;
        Q_ParametrosPLC.addLine(QStringLiteral("select plc_comunicacao, plc_tag_server, plc_tag_identificador, plc_tag_read_item1, plc_tag_write_item1 from TALVO_PCP.parametro_balanca where codigo_empresa = :codigo_empresa and estacao = :estacao"));
        Q_ParametrosPLC.paramByName(QStringLiteral("codigo_empresa"))
            .setAsFloat(empresa.fieldByName(QStringLiteral("codigo_empresa")).asFloat());
        Q_ParametrosPLC.paramByName(QStringLiteral("estacao")).setAsString(estado.estacao);
        Q_ParametrosPLC.open();
        if (Q_ParametrosPLC.isEmpty()) {
            tags.falha = QStringLiteral("a estação ") + estado.estacao + QStringLiteral(" não tem parâmetros de PLC");
            return tags;
        }
        tags.TagServer = Q_ParametrosPLC.fieldByName(QStringLiteral("PLC_TAG_SERVER")).asString();
        tags.TagIdent = Q_ParametrosPLC.fieldByName(QStringLiteral("PLC_TAG_IDENTIFICADOR")).asString();
        tags.TagRead = Q_ParametrosPLC.fieldByName(QStringLiteral("PLC_TAG_READ_ITEM1")).asString();
        tags.TagWrite = Q_ParametrosPLC.fieldByName(QStringLiteral("PLC_TAG_WRITE_ITEM1")).asString();
    } catch (const std::exception &e) {
        tags.falha = QString::fromUtf8(e.what());
    }
    return tags;
}

TVinculoLeitorSerial::Balancas TThreadLeitura::BalancasDaEstacao()
{
    const double empresa = estado.Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    const QString estacao = NomeEstacao();
    db::Query &balancas = Q_Balanca;
    balancas.close();
    balancas.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(estacao);
    balancas.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    balancas.open();
    if (balancas.isEmpty()) {
        platform::messageBox(QMessageBox::Warning, QStringLiteral("Aviso"),
                             QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."));
        throw AbortoSilencioso{};
    }
    TVinculoLeitorSerial::Balancas resultado;
    parametroPeriferico = CarregarParametrizacaoPeriferico(
        int(empresa), estacao, int(balancas.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger()));
    if (parametroPeriferico.TipoRotinaBalanca == QLatin1String("G"))
        SetarConfiguracaoBalancaGenerica();
    pesagemAtiva = false;
    if (parametroPeriferico.TerminalSemPortaSerial != 0) {
        platform::messageBox(QMessageBox::Warning, QStringLiteral("Aviso"),
                             QStringLiteral("ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique."));
        throw AbortoSilencioso{};
    }

    db::Query &lista = Q_ListaBalanca;
    lista.close();
    lista.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(int(empresa));
    lista.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(estacao);
    lista.open();
    // Each port's parameters are read into a record of their own, so the
    // reader, the decoder and the scale keep the default item's settings.
    for (; !lista.eof(); lista.next()) {
        resultado.comunicacoes << CarregarParametrizacaoPeriferico(
            int(empresa), estacao, int(lista.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger())).balancaComunicacao;
    }
    resultado.indicePadrao = int(balancas.fieldByName(QStringLiteral("INDICE")).asInteger());
    if (parametroPeriferico.balancaComunicacao == QLatin1String("S"))
        parametroPeriferico.id_parametro_balanca_item = balancas.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asVariant();
    resultado.parametros = parametroPeriferico;
    return resultado;
}

TThreadLeitura::~TThreadLeitura() = default;

void TThreadLeitura::TomarDiario()
{
    const int linha = int(estado.Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger());
    m_caminhoDiario = TDiarioProducao::caminhoDaEstacao(estado.estacao, linha);
    QString aviso;
    QString linhaMonitor;
    try {
        m_posseDiario = std::make_unique<TPosseDiario>(m_caminhoDiario);
        return;
    } catch (const DiarioEmUso &e) {
        aviso = QStringLiteral("A estação %1 já está iniciada neste computador na linha %2.").arg(estado.estacao).arg(linha);
        linhaMonitor = aviso + QStringLiteral(" (") + QString::fromUtf8(e.what()) + QLatin1Char(')');
    } catch (const std::exception &e) {
        // Unclaimed, two processes could share the journal: rows doubled, or
        // one cut away after its box was answered.
        const QString causa = QString::fromUtf8(e.what());
        aviso = QStringLiteral("Diário da produção indisponível - ") + causa;
        linhaMonitor = causa + QStringLiteral(" - a estação não é iniciada sem a posse do seu diário.");
    }
    estado.Monitoragem(QStringLiteral("ERRO: ") + linhaMonitor);
    estado.setStatus(aviso);
    estado.vErroThread = true;
    platform::messageBox(QMessageBox::Warning, QStringLiteral(".:: Advertência ::."), aviso);
    throw AbortoSilencioso{};
}

bool TThreadLeitura::AbrirLinhaProducao(int idLinhaProducao)
{
    db::Query &linha = consultas.Q_LinhaProducao;
    linha.close();
    linha.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(idLinhaProducao);
    linha.open();
    return !linha.isEmpty();
}

TRetornosVinculo &TThreadLeitura::retornos()
{
    return estado;
}

void TThreadLeitura::Monitoragem(const QString &linha)
{
    estado.Monitoragem(linha);
}

void TThreadLeitura::FalhaNaPartida(const QString &codigo, const QString &causa, std::optional<int> linhaDoLog)
{
    caixa.vERRO = codigo;
    estado.vErroThread = true;
    estado.Monitoragem(codigo + QStringLiteral(" - ") + causa);
    if (linhaDoLog) {
        RegistroProducaoAutomatica registro;
        registro.idLinhaProducao = *linhaDoLog;
        registro.mensagemErro = codigo;
        GravarProducaoAutomatica(registro);
    }
}

TPartidaVinculo TThreadLeitura::VerificarPerifericos()
{
    const int linhaSelecionada = int(estado.Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger());
    AbrirLinhaProducao(linhaSelecionada);
    const bool todas = linhaSelecionada == 0;
    db::Query *todasLinhas = nullptr;
    if (todas) {
        const std::pair<db::Query *, const char *> fornecedores[] = {
            {&estado.Q_ValidaTodasLinhasAplipack, "Aplipack"},
            {&estado.Q_ValidaTodasLinhasTorfresma, "Torfresma"},
            {&estado.Q_ValidaTodasLinhasWRAutomacao, "WR Automação"}};
        for (const auto &[query, fornecedor] : fornecedores) {
            if (!query->isEmpty()) {
                parametros.vEsteira = QString::fromUtf8(fornecedor);
                todasLinhas = query;
                todasLinhas->first();
                break;
            }
        }
    }
    db::Query &origem = todasLinhas ? *todasLinhas : consultas.Q_LinhaProducao;
    TPartidaVinculo partida;
    partida.host = origem.fieldByName(QStringLiteral("host_automatizacao")).asString();
    partida.porta = quint16(origem.fieldByName(QStringLiteral("port_automatizacao")).asInteger());
    if (TipoDoVinculo(parametros.vEsteira) == TipoVinculo::LeitorSerial)
        partida.balancas = BalancasDaEstacao();
    return partida;
}

void TThreadLeitura::DesconectarThread()
{
    pesagemAtiva = false;
    m_vinculo->Desconectar();
}

void TThreadLeitura::Responder(TDesfechoCaixa::Tipo tipo, const QString &mensagem, bool semBanco)
{
    const TDesfechoCaixa desfecho{tipo, mensagem, semBanco};
    if (!m_caixaDaResposta.isEmpty())
        estado.respostasGuardadas.guardar(m_caixaDaResposta, desfecho);
    m_vinculo->Responder(desfecho);
}

void TThreadLeitura::LimparVariaveis()
{
    estado.vRetornoComPortLeitor.clear();
    estado.vRetornoComPortBalanca.clear();
    caixa = TCamposCaixa();
}

void TThreadLeitura::Aguardando()
{
    // A PLC's tags are written from this thread, before the next poll, so
    // the PLC never sees the station ready while a box is still open.
    m_vinculo->Pronto();
    estado.setStatus(m_vinculo->situacaoAguardando());
}

void TThreadLeitura::Sincronizar()
{
    estado.setStatus(m_vinculo->situacaoProcessando());
    m_vinculo->CaixaTomada();
}

void TThreadLeitura::ExecutaBotaoAtualizar()
{
    estado.pedirRegistrosNovos();
}

double TThreadLeitura::GravarProducaoAutomatica(const RegistroProducaoAutomatica &registro)
{
    return ::GravarProducaoAutomatica(Q_ChaveProducao_Automatica, Q_InsereProducao_Automatica, registro);
}

bool TThreadLeitura::ImpressaoErro(int qtd, double idiomaEtiqueta, const QString &NumeroCaixa)
{
    std::optional<QString> falha;
    try {
        const TEtiquetaErro destino{
            estado.Q_ParametrosProducao.fieldByName(QStringLiteral("PORTA_IMPRESSORA_1")).asString().trimmed(),
            consultas.Q_LinhaProducao.fieldByName(QStringLiteral("ID_LAYOUT_PRE_ETQ_ERRO")).asFloat(), estado.estacao};
        falha = ::ImpressaoErro(destino, qtd, idiomaEtiqueta, NumeroCaixa);
    } catch (const std::exception &e) {
        falha = QString::fromUtf8(e.what());
    }
    if (!falha)
        return true;
    estado.Monitoragem(QStringLiteral("ERRO: ") + *falha);
    return false;
}
