#include "station/links/vinculo_aplipack.h"

#include "platform/operator_dialogs.h"
#include "station/links/caixa_lida.h"
#include "station/links/execucao_vinculo.h"
#include "station/links/leitor_textos.h"
#include "station/links/retornos_vinculo.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <utility>

namespace {

// Gives the connection two chances of 300 ms, letting its events run, as
// the original checked it.
bool verificarConexaoSocket(QTcpSocket *socket)
{
    for (int i = 0; i < 2 && socket->state() != QAbstractSocket::ConnectedState; ++i) {
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return socket->state() == QAbstractSocket::ConnectedState;
}

} // namespace

TVinculoAplipack::TVinculoAplipack(TExecucaoVinculo &execucao, QString host, quint16 porta)
    : TVinculoEsteira(execucao), m_host(std::move(host)), m_porta(porta)
{
}

void TVinculoAplipack::Conectar()
{
    ssClientAutomatizacao = new QTcpSocket(this);
    auto *leitor = new LeitorTextos(ssClientAutomatizacao, TextFramer::Protocol::Aplipack, LeitorTextos::silencioConfigurado());
    connect(leitor, &LeitorTextos::textoRecebido, this, [this](const QString &texto, const QString &recusa) {
        m_execucao.retornos().vRetornossClientAutomatizacao.push(texto, 0, recusa);
        // The conveyor's server sent more than any message without an end:
        // nothing it sends on this connection can be read any more.
        if (!recusa.isEmpty()) {
            m_execucao.Monitoragem(QStringLiteral("Conexão com a Aplipack fechada: ") + recusa);
            ssClientAutomatizacao->abort();
        }
    });
    connect(leitor, &LeitorTextos::bytesIgnorados, this, [this](const QByteArray &bytes) {
        m_execucao.Monitoragem(QStringLiteral("Aplipack: %1 bytes fora de uma mensagem ignorados: %2")
                                   .arg(bytes.size())
                                   .arg(QString::fromLatin1(bytes.left(80))));
    });
    ssClientAutomatizacao->connectToHost(m_host, m_porta);
    if (!verificarConexaoSocket(ssClientAutomatizacao)) {
        platform::messageBox(QMessageBox::Warning, QStringLiteral(".:: Advertência ::."),
                             QStringLiteral("Porta de Comunicação parametrizada \"%1:%2\" não existe ou está indisponível.")
                                 .arg(m_host)
                                 .arg(m_porta));
    }
}

void TVinculoAplipack::Desconectar()
{
    ssClientAutomatizacao->abort();
}

QString TVinculoAplipack::situacaoAguardando() const
{
    return QStringLiteral("ERP Disponível - Aguardando Retorno Server Aplipack...");
}

QString TVinculoAplipack::situacaoProcessando() const
{
    return QStringLiteral("Executando Processo...");
}

QString TVinculoAplipack::CompletarZeros(const QString &texto, int tamanho)
{
    return texto.size() >= tamanho ? texto : QString(tamanho - texto.size(), QLatin1Char('0')) + texto;
}

TLeituraEsteira TVinculoAplipack::LerRetornoEsteira(const TTextosAnteriores &anteriores)
{
    TExecucaoVinculo &t = m_execucao;
    TRetornosVinculo &retornos = t.retornos();
    const auto parar = [&t] { return t.paradaPedida(); };
    // A message counts as new only when it differs from the last one taken.
    QString texto;
    QString recusa;
    do {
        // A message keeps its blanks: its fields are read by position.
        texto = retornos.vRetornossClientAutomatizacao.take(parar, nullptr, &recusa);
        if (texto.trimmed().isEmpty() && t.paradaPedida())
            return {};
    } while (texto.trimmed().isEmpty() || (recusa.isEmpty() && texto == anteriores.tomado));
    t.Monitoragem(QStringLiteral("Retorno PLC: ") + texto);
    TLeituraEsteira lida;
    if (!recusa.isEmpty()) {
        lida.recebido = texto;
        lida.falha = FalhaEsteira::NaoCaixa;
        lida.causa = recusa;
        return lida;
    }
    lida.tomado = texto;
    if (texto.contains(QLatin1String("NO LEIDO"))) {
        lida.falha = FalhaEsteira::SemPreEtiquetaAplipack;
        return lida;
    }
    // No box on a stop, but the message stays taken.
    if (t.paradaPedida())
        return lida;
    // From here on the text is a box: whatever stops it is logged with it.
    lida.recebido = texto;

    // A message whose product or pieces are no whole number (a product code
    // has no sign) is no box: refused on its own, and the line goes on.
    const std::optional<qlonglong> produto = inteiroDoCampo(texto.mid(10, 6));
    const std::optional<qlonglong> pecas = inteiroDoCampo(texto.mid(17, 2));
    for (const auto &[campo, valor] : {std::pair{texto.mid(10, 6), produto}, std::pair{texto.mid(17, 2), pecas}}) {
        if (!valor || *valor < 0) {
            lida.falha = FalhaEsteira::NaoCaixa;
            lida.causa = motivoNaoInteiro(campo);
            return lida;
        }
    }
    const QString idAlfa = texto.mid(2, 7);
    // The weight field always uses "." as its decimal point, whatever the
    // workstation's number format.
    bool pesoOk = false;
    const double quilos = texto.mid(20, 5).trimmed().toDouble(&pesoOk);
    if (!pesoOk && !texto.mid(20, 5).trimmed().isEmpty()) {
        lida.falha = FalhaEsteira::NaoCaixa;
        lida.causa = QStringLiteral("'%1' não é um valor numérico válido").arg(texto.mid(20, 5));
        return lida;
    }
    if (idAlfa.isEmpty() || idAlfa == QString(idAlfa.size(), QLatin1Char('0'))) {
        lida.falha = FalhaEsteira::SemPreEtiqueta;
        return lida;
    }
    if (!pesoOk || quilos == 0) {
        lida.falha = FalhaEsteira::SemPeso;
        return lida;
    }
    TCaixaLida caixa;
    caixa.produtoLido = CompletarZeros(QString::number(*produto), 9);
    caixa.produto = produto;
    // Aplipack's lines have no temperature or line type of their own.
    caixa.temperatura = QStringLiteral("R");
    caixa.tipoLinha = QStringLiteral("1");
    caixa.antesDasPecas = texto.mid(16, 1);
    caixa.pecasLidas = texto.mid(17, 2);
    caixa.pecas = int(*pecas);
    caixa.separador = QStringLiteral("%");
    caixa.gramas = gramasDoPeso(quilos);
    lida.caixa = caixa;
    lida.tipoChave = TLeituraEsteira::Chave::IdAlfa;
    lida.chave = idAlfa;
    return lida;
}
