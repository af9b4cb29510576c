#include "station/thread_leitura.h"

#include "host/database_routines.h"
#include "station/conexao_opc.h"
#include "station/consultas_estacao.h"
#include "station/estado_estacao.h"
#include "station/mensagens_erro.h"
#include "platform/exception_guard.h"
#include "platform/operator_dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

namespace {

const QString advertencia = QStringLiteral(".:: Advertência ::.");

void esperar(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits for a client socket to connect, letting its events run, as the
// original checked twice after 300 ms.
bool verificarConexaoSocket(QTcpSocket *socket)
{
    for (int i = 0; i < 2 && socket->state() != QAbstractSocket::ConnectedState; ++i)
        esperar(300);
    return socket->state() == QAbstractSocket::ConnectedState;
}

} // namespace

TThreadLeitura::TThreadLeitura(TEstadoEstacao &estado_, QLineEdit *AEdit) : estado(estado_), FEdit(AEdit)
{
    db::Query &linha = estado.Q_Empresa;
    vEsteira = linha.fieldByName(QStringLiteral("FORNECEDOR_ESTEIRA_AUTOMAT")).asString();
    vImprimiEtiquetaErro = int(linha.fieldByName(QStringLiteral("IMPRIME_ETIQUETA_ERRO")).asInteger());
    CriaQuerys();
    if (vEsteira != QLatin1String("Asuan")) {
        VerificarPerifericos();
        return;
    }
    IniciarAsuan();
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

    if (vEsteira == QLatin1String("Aplipack")) {
        auto *socket = new QTcpSocket(&estado);
        // Handlers reach the form's state only: the link outlives this thread.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, est = &estado] {
            est->vRetornossClientAutomatizacao.set(QString::fromLatin1(socket->readAll()).trimmed());
        });
        if (estado.ssClientAutomatizacao)
            estado.ssClientAutomatizacao->deleteLater();
        estado.ssClientAutomatizacao = socket;
        esperar(250);
        socket->connectToHost(host, porta);
        if (!verificarConexaoSocket(socket)) {
            platform::messageBox(QMessageBox::Warning, advertencia,
                                 QStringLiteral("Porta de Comunicação parametrizada \"%1:%2\" não existe ou está indisponível.")
                                     .arg(host)
                                     .arg(porta));
        }
        return;
    }
    if (esteiraCliente()) {
        if (estado.ssServerAutomatizacao) {
            estado.ssServerAutomatizacao->close();
            estado.ssServerAutomatizacao->deleteLater();
        }
        auto *server = new QTcpServer(&estado);
        estado.ssServerAutomatizacao = server;
        esperar(250);
        QObject::connect(server, &QTcpServer::newConnection, server, [server, est = &estado] {
            while (QTcpSocket *client = server->nextPendingConnection()) {
                client->setParent(server);
                QObject::connect(client, &QTcpSocket::readyRead, client, [client, est] {
                    est->vRetornossServerAutomatizacao.set(QString::fromLatin1(client->readAll()));
                });
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            }
        });
        if (!server->listen(QHostAddress::Any, porta)) {
            platform::messageBox(QMessageBox::Warning, advertencia,
                                 QStringLiteral("Não foi possível abrir a porta de comunicação \"") + server->errorString());
        }
        return;
    }
    IniciarEstacaoSerial();
}

void TThreadLeitura::DesconectarThread()
{
    if (vEsteira == QLatin1String("Asuan")) {
        if (opc)
            opc->Desconectar();
    } else if (vEsteira == QLatin1String("Aplipack")) {
        if (estado.ssClientAutomatizacao)
            estado.ssClientAutomatizacao->abort();
    } else if (esteiraCliente()) {
        if (estado.ssServerAutomatizacao)
            estado.ssServerAutomatizacao->close();
    } else {
        pesagemAtiva = false;
        FecharDispositivosSerial();
    }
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

void TThreadLeitura::Aguardando()
{
    if (vEsteira == QLatin1String("Asuan")) {
        // Written from this thread, before the next poll, so the PLC never
        // sees the station ready while a box is still open.
        EscreverItemOPC(TConexaoOPC::slotEscrita, QStringLiteral("1"));
        estado.setStatus(QStringLiteral("ERP Disponível - Aguardando Retorno..."));
        estado.Monitoragem(QStringLiteral("DSR: ") + TagWrite + QStringLiteral(" = 1"));
    } else if (vEsteira == QLatin1String("Aplipack"))
        estado.setStatus(QStringLiteral("ERP Disponível - Aguardando Retorno Server Aplipack..."));
    else
        estado.setStatus(QStringLiteral("ERP Disponível - Aguardando..."));
}

void TThreadLeitura::Sincronizar()
{
    if (vEsteira == QLatin1String("Asuan")) {
        // The identifier is reset before the next poll can see it again.
        estado.setStatus(QStringLiteral("Processando Retorno..."));
        ConfirmarLeituraAsuan();
    } else if (vEsteira == QLatin1String("Aplipack"))
        estado.setStatus(QStringLiteral("Executando Processo..."));
    else
        estado.setStatus(QStringLiteral("Lendo Peso..."));
}

void TThreadLeitura::ExecutaBotaoAtualizar()
{
    QMetaObject::invokeMethod(
        &estado, [est = &estado] { platform::guarded([est] { est->AtualizarRegistros(); }); }, Qt::QueuedConnection);
}
