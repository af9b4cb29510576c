#include "station/thread_leitura.h"

#include "host/database_routines.h"
#include "platform/operator_dialogs.h"
#include "station/form/estado_estacao.h"
#include "station/links/criar_vinculo_esteira.h"
#include "station/links/mensagens_erro.h"
#include "station/links/vinculo_asuan.h"
#include "station/log/diario_producao.h"
#include "station/log/impressao_erro.h"
#include "station/log/posse_diario.h"
#include "station/log/producao_automatica_log.h"

TThreadLeitura::TThreadLeitura(TEstadoEstacao &estado_, QLineEdit *AEdit)
    : estado(estado_), FEdit(AEdit)
{
    // A run starts from nothing its predecessor received: a text that came
    // while the station was stopped is never recorded.
    for (HandOver *campo : {&estado.vRetornoComPortLeitor, &estado.vRetornoComPortBalanca, &estado.vRetornossClientBalanca})
        campo->clear();
    estado.vRetornossClientAutomatizacao.clear();
    estado.vRetornossServerAutomatizacao.clear();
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
    if (parametros.vEsteira != QLatin1String("Asuan")) {
        VerificarPerifericos();
        return;
    }
    m_vinculo = CriarVinculoEsteira(*this, parametros.vEsteira, QString(), 0);
    m_vinculo->Conectar();
}

TThreadLeitura::~TThreadLeitura() = default;

void TThreadLeitura::TomarDiario()
{
    const int linha = int(estado.Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger());
    m_caminhoDiario = TDiarioProducao::caminhoDaEstacao(estado.estacao, linha);
    try {
        m_posseDiario = std::make_unique<TPosseDiario>(m_caminhoDiario);
    } catch (const DiarioEmUso &e) {
        const QString aviso = QStringLiteral("A estação %1 já está iniciada neste computador na linha %2.").arg(estado.estacao).arg(linha);
        estado.Monitoragem(QStringLiteral("ERRO: ") + aviso + QStringLiteral(" (") + QString::fromUtf8(e.what()) + QLatin1Char(')'));
        estado.setStatus(aviso);
        estado.vErroThread = true;
        platform::messageBox(QMessageBox::Warning, QStringLiteral(".:: Advertência ::."), aviso);
        throw AbortoSilencioso{};
    } catch (const std::exception &) {
        // Without its journal the station still runs; the run says so at
        // its start, in the monitor and the status line.
    }
}

bool TThreadLeitura::esteiraCliente() const
{
    return EsteiraCliente(parametros.vEsteira);
}

bool TThreadLeitura::comparaTextoAnterior() const
{
    return parametros.vEsteira == QLatin1String("Asuan") || esteiraCliente();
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

db::Query &TThreadLeitura::linhaSelecionada()
{
    return estado.Q_Empresa;
}

QString TThreadLeitura::estacao() const
{
    return estado.estacao;
}

void TThreadLeitura::FalhaNaPartida(const QString &codigo, const QString &causa, std::optional<int> linhaDoLog)
{
    caixa.vERRO = codigo;
    estado.vErroThread = true;
    estado.Monitoragem(codigo + QStringLiteral(" - ") + causa);
    if (linhaDoLog)
        GravarProducaoAutomatica(QVariant(), QVariant(), QVariant(), QVariant(), codigo, QVariant(), *linhaDoLog);
}

QString TThreadLeitura::LocalizarPreEtiqueta(ChavePreEtiqueta chave, const QString &valor)
{
    Q_Aux.clearSql();
    if (chave == ChavePreEtiqueta::IdAlfa) {
        Q_Aux.addLine(QStringLiteral("select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra from talvo_pcp.pre_Etiqueta pe where pe.id_alfa = :vIdAlfanumerico"));
        Q_Aux.paramByName(QStringLiteral("vIdAlfanumerico")).setAsString(valor);
    } else {
        Q_Aux.addLine(QStringLiteral("select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra from talvo_pcp.pre_Etiqueta pe where pe.id_pre_etiqueta = :id_pre_etiqueta"));
        bool ok = false;
        const double numero = valor.toDouble(&ok);
        Q_Aux.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(ok ? numero : 0);
    }
    Q_Aux.open();
    if (Q_Aux.isEmpty()) {
        caixa.vERRO = mensagens_erro::ERROR_0004;
        return QString();
    }
    const QString numeroPreEtiqueta = Q_Aux.fieldByName(QStringLiteral("id_pre_etiqueta")).asString();
    estadoExecucao.vLinhaProducao = int(Q_Aux.fieldByName(QStringLiteral("id_linha_producao")).asInteger());
    PreEtiquetaEncontrada();
    if (!AbrirLinhaProducao(estadoExecucao.vLinhaProducao)) {
        caixa.vERRO = mensagens_erro::ERROR_0014;
        return numeroPreEtiqueta;
    }
    vLimite = int(consultas.Q_LinhaProducao.fieldByName(QStringLiteral("timeout_pesagem")).asInteger());
    vImprimiEtiquetaErro = int(consultas.Q_LinhaProducao.fieldByName(QStringLiteral("imprime_etiqueta_erro")).asInteger());
    return numeroPreEtiqueta;
}

TParametrizacaoPeriferico &TThreadLeitura::Parametrizar(const TParametrizacaoPeriferico &periferico)
{
    parametrizado = true;
    parametroPeriferico = periferico;
    if (parametroPeriferico.TipoRotinaBalanca == QLatin1String("G"))
        SetarConfiguracaoBalancaGenerica();
    pesagemAtiva = false;
    return parametroPeriferico;
}

void TThreadLeitura::VerificarPerifericos()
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
    const QString host = origem.fieldByName(QStringLiteral("host_automatizacao")).asString();
    const quint16 porta = quint16(origem.fieldByName(QStringLiteral("port_automatizacao")).asInteger());

    m_vinculo = CriarVinculoEsteira(*this, parametros.vEsteira, host, porta);
    m_vinculo->Conectar();
}

void TThreadLeitura::DesconectarThread()
{
    m_vinculo->Desconectar();
}

void TThreadLeitura::EnviarRespostaEsteira(const QString &texto)
{
    if (!m_caixaDaResposta.isEmpty())
        estado.respostasGuardadas.guardar(m_caixaDaResposta, texto);
    m_vinculo->Responder(texto);
}

void TThreadLeitura::LimparVariaveis()
{
    estado.vRetornoComPortLeitor.clear();
    estado.vRetornoComPortBalanca.clear();
    caixa = TCamposCaixa();
}

void TThreadLeitura::Aguardando()
{
    // Asuan's tags are written from this thread, before the next poll, so
    // the PLC never sees the station ready while a box is still open.
    if (auto *asuan = qobject_cast<TVinculoAsuan *>(m_vinculo.get())) {
        asuan->Aguardando();
        estado.setStatus(QStringLiteral("ERP Disponível - Aguardando Retorno..."));
    } else if (parametros.vEsteira == QLatin1String("Aplipack"))
        estado.setStatus(QStringLiteral("ERP Disponível - Aguardando Retorno Server Aplipack..."));
    else
        estado.setStatus(QStringLiteral("ERP Disponível - Aguardando..."));
}

void TThreadLeitura::Sincronizar()
{
    if (auto *asuan = qobject_cast<TVinculoAsuan *>(m_vinculo.get())) {
        estado.setStatus(QStringLiteral("Processando Retorno..."));
        asuan->Sincronizar();
    } else if (parametros.vEsteira == QLatin1String("Aplipack"))
        estado.setStatus(QStringLiteral("Executando Processo..."));
    else
        estado.setStatus(QStringLiteral("Lendo Peso..."));
}

void TThreadLeitura::ExecutaBotaoAtualizar()
{
    QMetaObject::invokeMethod(&estado, &TEstadoEstacao::agendarRegistrosNovos, Qt::QueuedConnection);
}

double TThreadLeitura::GravarProducaoAutomatica(const QVariant &idPreEtiqueta, const QVariant &idLoteEntrada,
                                                const QVariant &dataProducao, const QVariant &stringPlc,
                                                const QString &mensagemErro, const QVariant &idTabelaPcp,
                                                int idLinhaProducao)
{
    return ::GravarProducaoAutomatica(Q_Aux, Q_InsereProducao_Automatica, idPreEtiqueta, idLoteEntrada, dataProducao,
                                      stringPlc, mensagemErro, idTabelaPcp, idLinhaProducao);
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
