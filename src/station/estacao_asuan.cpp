// The Asuan line: the PLC's tags through the tag client. Start-up registers
// the slots, each turn polls the identifier tag, and the handshake answers
// on the write and identifier tags.
#include "station/thread_leitura.h"

#include "station/conexao_opc.h"
#include "station/estado_estacao.h"
#include "station/mensagens_erro.h"
#include "platform/operator_dialogs.h"

#include <QThread>
#include <chrono>
#include <stdexcept>

namespace {

// A PLC is polled, not heard: the pause between two polls of the
// identifier, and the longer one after the link failed.
constexpr int pausaEntreLeituras = 50;
constexpr int pausaAposFalha = 1000;

} // namespace

void TThreadLeitura::FalhaPartidaAsuan(const QString &codigo, const QString &causa, std::optional<int> linhaDoLog)
{
    vERRO = codigo;
    estado.vErroThread = true;
    estado.Monitoragem(codigo + QStringLiteral(" - ") + causa);
    if (linhaDoLog)
        GravarProducaoAutomatica(QVariant(), QVariant(), QVariant(), QVariant(), vERRO, QVariant(), *linhaDoLog);
    throw AbortoSilencioso{};
}

void TThreadLeitura::IniciarAsuan()
{
    const int linhaSelecionada = int(estado.Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger());
    QtdeTagLeitura = 31;
    try {
        const platform::WTClientFuncoes &funcoes = platform::funcoesWTClient();
        db::Query Q_ParametrosPLC;
        Q_ParametrosPLC.addLine(QStringLiteral("select plc_comunicacao, plc_tag_server, plc_tag_identificador, plc_tag_read_item1, plc_tag_write_item1 from TALVO_PCP.parametro_balanca where codigo_empresa = :codigo_empresa and estacao = :estacao"));
        Q_ParametrosPLC.paramByName(QStringLiteral("codigo_empresa"))
            .setAsFloat(estado.Q_Empresa.fieldByName(QStringLiteral("codigo_empresa")).asFloat());
        Q_ParametrosPLC.paramByName(QStringLiteral("estacao")).setAsString(estado.estacao);
        Q_ParametrosPLC.open();
        if (Q_ParametrosPLC.isEmpty())
            throw std::runtime_error(("a estação " + estado.estacao + " não tem parâmetros de PLC").toStdString());
        TagServer = Q_ParametrosPLC.fieldByName(QStringLiteral("PLC_TAG_SERVER")).asString();
        TagIdent = Q_ParametrosPLC.fieldByName(QStringLiteral("PLC_TAG_IDENTIFICADOR")).asString();
        TagRead = Q_ParametrosPLC.fieldByName(QStringLiteral("PLC_TAG_READ_ITEM1")).asString();
        TagWrite = Q_ParametrosPLC.fieldByName(QStringLiteral("PLC_TAG_WRITE_ITEM1")).asString();
        opc = std::make_unique<TConexaoOPC>(funcoes);
    } catch (const std::exception &e) {
        FalhaPartidaAsuan(mensagens_erro::ERROR_9994, QString::fromUtf8(e.what()), linhaSelecionada);
    }

    bool conectado = false;
    try {
        conectado = opc->ConectarServidorOPC(TagServer);
    } catch (const std::exception &e) {
        FalhaPartidaAsuan(mensagens_erro::ERROR_9995, QString::fromUtf8(e.what()), std::nullopt);
    }
    if (!conectado) {
        platform::messageBox(QMessageBox::Warning, QStringLiteral(".:: Advertência ::."), mensagens_erro::ERROR_9995);
        FalhaPartidaAsuan(mensagens_erro::ERROR_9995, QStringLiteral("ConnectOPC: servidor ") + TagServer + QStringLiteral(" inacessível"),
                          std::nullopt);
    }

    int escrita = -1, identificador = -1, dadosRegistrados = 0;
    try {
        escrita = opc->AdicionarItemOPC(TagWrite, TConexaoOPC::slotEscrita);
        identificador = opc->AdicionarItemOPC(TagIdent, TConexaoOPC::slotIdentificador);
        for (int i = 0; i <= QtdeTagLeitura; ++i)
            dadosRegistrados += opc->AdicionarItemOPC(TagRead + QStringLiteral("[%1]").arg(i), i) != -1;
    } catch (const std::exception &e) {
        FalhaPartidaAsuan(mensagens_erro::ERROR_9996, QString::fromUtf8(e.what()), vLinhaProducao);
    }
    // A tag the server does not offer would fail every handshake later; the
    // start is refused now, naming the tag at fault.
    const QString semTag = QStringLiteral("AddOPCItem: o servidor não tem a tag ");
    if (identificador == -1)
        FalhaPartidaAsuan(mensagens_erro::ERROR_9996, semTag + TagIdent, vLinhaProducao);
    if (escrita == -1)
        FalhaPartidaAsuan(mensagens_erro::ERROR_9998, semTag + TagWrite, vLinhaProducao);
    if (dadosRegistrados != QtdeTagLeitura + 1)
        FalhaPartidaAsuan(mensagens_erro::ERROR_9993,
                          QStringLiteral("%1 de %2 tags %3[i] registradas").arg(dadosRegistrados).arg(QtdeTagLeitura + 1).arg(TagRead),
                          vLinhaProducao);
}

void TThreadLeitura::EscreverItemOPC(int slot, const QString &texto)
{
    if (vEsteira != QLatin1String("Asuan") || !opc)
        return;
    // After the stop's disconnection a late write has nowhere to go.
    if (!opc->EscreverItemOPC(slot, texto) && opc->conexao() != -1) {
        m_falhaEscritaOPC = true;
        estado.Monitoragem(QStringLiteral("WriteOPCItem do slot %1 = %2 recusado").arg(slot).arg(texto));
    }
}

void TThreadLeitura::ConfirmarLeituraAsuan()
{
    EscreverItemOPC(TConexaoOPC::slotEscrita, QStringLiteral("0"));
    estado.Monitoragem(QStringLiteral("DSR: ") + TagWrite + QStringLiteral(" = 0"));
    EscreverItemOPC(TConexaoOPC::slotIdentificador, QStringLiteral("0"));
    estado.Monitoragem(QStringLiteral("DTR: ") + TagIdent + QStringLiteral(" = 0"));
}

void TThreadLeitura::PausaAsuan(int ms)
{
    using Clock = std::chrono::steady_clock;
    const auto fim = Clock::now() + std::chrono::milliseconds(ms);
    // Short steps, so a stop request is seen within 50 ms.
    while (!paradaPedida() && Clock::now() < fim)
        QThread::msleep(ulong(std::min<qint64>(
            50, std::chrono::duration_cast<std::chrono::milliseconds>(fim - Clock::now()).count() + 1)));
}

QString TThreadLeitura::FalhaLeituraAsuan(const QString &codigo, const QString &causa)
{
    // The stop disconnects the link under a running poll: no failure then.
    if (paradaPedida() || opc->conexao() == -1)
        return QString();
    estado.Monitoragem(codigo + QStringLiteral(" - ") + causa);
    // One row per outage, not one per poll.
    if (m_falhaOPC != codigo)
        vERRO = codigo;
    m_falhaOPC = codigo;
    PausaAsuan(pausaAposFalha);
    return QString();
}

QString TThreadLeitura::LerAsuan()
{
    if (m_falhaEscritaOPC.exchange(false))
        return FalhaLeituraAsuan(mensagens_erro::ERROR_9998, QStringLiteral("a PLC recusou a escrita do handshake"));
    QString identificador;
    try {
        identificador = opc->LerItemOPC(TConexaoOPC::slotIdentificador);
    } catch (const std::exception &e) {
        return FalhaLeituraAsuan(mensagens_erro::ERROR_9996, QString::fromUtf8(e.what()));
    }
    if (identificador != QLatin1String("1")) {
        m_falhaOPC.clear();
        PausaAsuan(pausaEntreLeituras);
        return QString();
    }
    QString texto;
    try {
        for (int slot = 0; slot <= QtdeTagLeitura; ++slot) {
            const QString valor = opc->LerItemOPC(slot);
            if (valor.isEmpty())
                continue;
            bool ok = false;
            const int codigo = valor.toInt(&ok);
            if (!ok)
                throw std::runtime_error(QStringLiteral("'%1' do slot %2 não é um código de caractere").arg(valor).arg(slot).toStdString());
            texto += QChar(codigo);
        }
    } catch (const std::exception &e) {
        return FalhaLeituraAsuan(mensagens_erro::ERROR_9997, QString::fromUtf8(e.what()));
    }
    m_falhaOPC.clear();
    if (texto == FStringAnterior)
        texto.clear();
    if (texto.isEmpty()) {
        vERRO = mensagens_erro::ERROR_0001;
        // Taken all the same, so the raised identifier is refused once and
        // not at every poll.
        ConfirmarLeituraAsuan();
    }
    return texto;
}
