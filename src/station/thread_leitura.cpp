#include "station/thread_leitura.h"

#include "host/database_routines.h"
#include "station/box/consultas_estacao.h"
#include "station/form/estado_estacao.h"
#include "station/links/mensagens_erro.h"
#include "station/links/vinculo_asuan.h"


TThreadLeitura::TThreadLeitura(TEstadoEstacao &estado_, QLineEdit *AEdit)
    : estado(estado_), FEdit(AEdit), m_aleatorio(std::random_device{}())
{
    // A run starts from nothing its predecessor received: a text that came
    // while the station was stopped is never recorded.
    for (HandOver *campo : {&estado.vRetornoComPortLeitor, &estado.vRetornoComPortBalanca, &estado.vRetornossClientBalanca})
        campo->clear();
    estado.vRetornossClientAutomatizacao.clear();
    estado.vRetornossServerAutomatizacao.clear();
    db::Query &linha = estado.Q_Empresa;
    vEsteira = linha.fieldByName(QStringLiteral("FORNECEDOR_ESTEIRA_AUTOMAT")).asString();
    vImprimiEtiquetaErro = int(linha.fieldByName(QStringLiteral("IMPRIME_ETIQUETA_ERRO")).asInteger());
    CriaQuerys();
    if (vEsteira != QLatin1String("Asuan")) {
        VerificarPerifericos();
        return;
    }
    m_vinculo = CriarVinculoEsteira(*this, QString(), 0);
    m_vinculo->Conectar();
}

TThreadLeitura::~TThreadLeitura() = default;

void TThreadLeitura::CriaQuerys()
{
    prepararConsultasLeitura(*this);
    prepararConsultasCaixa(*this);
}

bool TThreadLeitura::esteiraCliente() const
{
    return vEsteira == QLatin1String("Torfresma") || vEsteira == QStringLiteral("WR Automação");
}

bool TThreadLeitura::comparaTextoAnterior() const
{
    return vEsteira == QLatin1String("Asuan") || esteiraCliente();
}

bool TThreadLeitura::AbrirLinhaProducao(int idLinhaProducao)
{
    Q_LinhaProducao.close();
    Q_LinhaProducao.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(idLinhaProducao);
    Q_LinhaProducao.open();
    return !Q_LinhaProducao.isEmpty();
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
                vEsteira = QString::fromUtf8(fornecedor);
                todasLinhas = query;
                todasLinhas->first();
                break;
            }
        }
    }
    db::Query &origem = todasLinhas ? *todasLinhas : Q_LinhaProducao;
    const QString host = origem.fieldByName(QStringLiteral("host_automatizacao")).asString();
    const quint16 porta = quint16(origem.fieldByName(QStringLiteral("port_automatizacao")).asInteger());

    m_vinculo = CriarVinculoEsteira(*this, host, porta);
    m_vinculo->Conectar();
}

void TThreadLeitura::DesconectarThread()
{
    m_vinculo->Desconectar();
}

void TThreadLeitura::EnviarRespostaEsteira(const QString &texto)
{
    m_vinculo->Responder(texto);
}

void TThreadLeitura::LimparVariaveis()
{
    estado.vRetornoComPortLeitor.clear();
    estado.vRetornoComPortBalanca.clear();
    vERRO.clear();
    FCodigoProduto.clear();
    FNumeroCaixa.clear();
    FTemperatura.clear();
    FTipoLinha.clear();
    FPecas.clear();
    FPeso.clear();
    FPesoUN.clear();
    FSequencialProduto.clear();
    FRetorno.clear();
    numero_op.clear();
    layout_padrao = true;
    data_producao = QVariant();
    data_Validade = QVariant();
    data_abate = QVariant();
    vIdLoteEntrada = 0;
    vPesoPadraoReal = 0;
    vIdProcesso = 0;
    vEmpresa = 0;
}

void TThreadLeitura::EscreverItemOPC(int slot, const QString &texto)
{
    if (auto *asuan = qobject_cast<TVinculoAsuan *>(m_vinculo.get()))
        asuan->EscreverItemOPC(slot, texto);
}

void TThreadLeitura::Aguardando()
{
    // Asuan's tags are written from this thread, before the next poll, so
    // the PLC never sees the station ready while a box is still open.
    if (auto *asuan = qobject_cast<TVinculoAsuan *>(m_vinculo.get())) {
        asuan->Aguardando();
        estado.setStatus(QStringLiteral("ERP Disponível - Aguardando Retorno..."));
    } else if (vEsteira == QLatin1String("Aplipack"))
        estado.setStatus(QStringLiteral("ERP Disponível - Aguardando Retorno Server Aplipack..."));
    else
        estado.setStatus(QStringLiteral("ERP Disponível - Aguardando..."));
}

void TThreadLeitura::Sincronizar()
{
    if (auto *asuan = qobject_cast<TVinculoAsuan *>(m_vinculo.get())) {
        estado.setStatus(QStringLiteral("Processando Retorno..."));
        asuan->Sincronizar();
    } else if (vEsteira == QLatin1String("Aplipack"))
        estado.setStatus(QStringLiteral("Executando Processo..."));
    else
        estado.setStatus(QStringLiteral("Lendo Peso..."));
}

void TThreadLeitura::ExecutaBotaoAtualizar()
{
    QMetaObject::invokeMethod(&estado, &TEstadoEstacao::agendarRegistrosNovos, Qt::QueuedConnection);
}
