#include "station/links/vinculo_asuan.h"

#include "platform/wtclient_biblioteca.h"
#include "station/links/execucao_vinculo.h"

#include <QThread>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace {

// A PLC is polled, not heard: the pause between two polls of the
// identifier, and the longer one after the link failed.
constexpr int pausaEntreLeituras = 50;
constexpr int pausaAposFalha = 1000;

} // namespace

TVinculoAsuan::TVinculoAsuan(TExecucaoVinculo &execucao, Tags tags)
    : TVinculoEsteira(execucao), m_tags(std::move(tags))
{
}

TVinculoAsuan::~TVinculoAsuan() = default;

void TVinculoAsuan::FalhaPartida(FalhaEsteira falha, const QString &causa, std::optional<int> linhaDoLog)
{
    throw FalhaPartidaVinculo{falha, causa, linhaDoLog};
}

void TVinculoAsuan::Conectar()
{
    try {
        const platform::WTClientFuncoes &funcoes = platform::funcoesWTClient();
        if (!m_tags.falha.isEmpty())
            throw std::runtime_error(m_tags.falha.toStdString());
        m_opc = std::make_unique<TConexaoOPC>(funcoes);
    } catch (const std::exception &e) {
        FalhaPartida(FalhaEsteira::NomesTagsPlc, QString::fromUtf8(e.what()), m_tags.linhaSelecionada);
    }

    bool conectado = false;
    try {
        conectado = m_opc->ConectarServidorOPC(m_tags.TagServer);
    } catch (const std::exception &e) {
        FalhaPartida(FalhaEsteira::ServidorPlc, QString::fromUtf8(e.what()), std::nullopt);
    }
    if (!conectado) {
        throw FalhaPartidaVinculo{FalhaEsteira::ServidorPlc,
                                  QStringLiteral("ConnectOPC: servidor ") + m_tags.TagServer + QStringLiteral(" inacessível"),
                                  std::nullopt, true};
    }

    const int linhaDoLog = m_tags.linhaDaExecucao;
    int escrita = -1, identificador = -1, dadosRegistrados = 0;
    try {
        escrita = m_opc->AdicionarItemOPC(m_tags.TagWrite, slotEscrita);
        identificador = m_opc->AdicionarItemOPC(m_tags.TagIdent, slotIdentificador);
        for (int i = 0; i <= QtdeTagLeitura; ++i)
            dadosRegistrados += m_opc->AdicionarItemOPC(m_tags.TagRead + QStringLiteral("[%1]").arg(i), i) != -1;
    } catch (const std::exception &e) {
        FalhaPartida(FalhaEsteira::IdentificadorPlc, QString::fromUtf8(e.what()), linhaDoLog);
    }
    // A tag the server does not offer would fail every handshake later; the
    // start is refused now, naming the tag at fault.
    const QString semTag = QStringLiteral("AddOPCItem: o servidor não tem a tag ");
    if (identificador == -1)
        FalhaPartida(FalhaEsteira::IdentificadorPlc, semTag + m_tags.TagIdent, linhaDoLog);
    if (escrita == -1)
        FalhaPartida(FalhaEsteira::ConfirmacaoPlc, semTag + m_tags.TagWrite, linhaDoLog);
    if (dadosRegistrados != QtdeTagLeitura + 1)
        FalhaPartida(FalhaEsteira::EstruturaLeituraPlc,
                     QStringLiteral("%1 de %2 tags %3[i] registradas").arg(dadosRegistrados).arg(QtdeTagLeitura + 1).arg(m_tags.TagRead),
                     linhaDoLog);
}

void TVinculoAsuan::Desconectar()
{
    if (m_opc && m_opc->DesconectarAposEscrever(slotEscrita, QStringLiteral("0")))
        m_execucao.Monitoragem(QStringLiteral("DSR: ") + m_tags.TagWrite + QStringLiteral(" = 0"));
}

bool TVinculoAsuan::EscreverItemOPC(int slot, const QString &texto)
{
    if (m_opc->EscreverItemOPC(slot, texto))
        return true;
    // After the stop's disconnection a late write has nowhere to go.
    if (m_opc->conexao() != -1) {
        m_falhaEscrita = true;
        m_execucao.Monitoragem(QStringLiteral("WriteOPCItem do slot %1 = %2 recusado").arg(slot).arg(texto));
    }
    return false;
}

void TVinculoAsuan::Pronto()
{
    EscreverItemOPC(slotEscrita, QStringLiteral("1"));
    m_execucao.Monitoragem(QStringLiteral("DSR: ") + m_tags.TagWrite + QStringLiteral(" = 1"));
}

void TVinculoAsuan::CaixaTomada()
{
    EscreverItemOPC(slotEscrita, QStringLiteral("0"));
    m_execucao.Monitoragem(QStringLiteral("DSR: ") + m_tags.TagWrite + QStringLiteral(" = 0"));
    m_identificadorPendente = !EscreverItemOPC(slotIdentificador, QStringLiteral("0"));
    m_execucao.Monitoragem(QStringLiteral("DTR: ") + m_tags.TagIdent + QStringLiteral(" = 0"));
}

QString TVinculoAsuan::situacaoAguardando() const
{
    return QStringLiteral("ERP Disponível - Aguardando Retorno...");
}

QString TVinculoAsuan::situacaoProcessando() const
{
    return QStringLiteral("Processando Retorno...");
}

void TVinculoAsuan::Pausa(int ms)
{
    using Clock = std::chrono::steady_clock;
    const auto fim = Clock::now() + std::chrono::milliseconds(ms);
    // Short steps, so a stop request is seen within 50 ms.
    while (!m_execucao.paradaPedida() && Clock::now() < fim)
        QThread::msleep(ulong(std::min<qint64>(
            50, std::chrono::duration_cast<std::chrono::milliseconds>(fim - Clock::now()).count() + 1)));
}

TLeituraEsteira TVinculoAsuan::FalhaDoVinculo(FalhaEsteira falha, const QString &causa)
{
    // The stop disconnects the link under a running poll: no failure then.
    if (m_execucao.paradaPedida() || m_opc->conexao() == -1)
        return {};
    // One row per outage, whatever fails during it and however long it
    // lasts: the reads, the refusal's own "ready" write, the reads again.
    TLeituraEsteira lida;
    if (m_interrupcao == FalhaEsteira::Nenhuma) {
        m_interrupcao = falha;
        m_inicioInterrupcao = QDateTime::currentDateTime();
        m_falhasNaInterrupcao = 0;
        lida.falha = falha;
        lida.causa = causa;
    }
    ++m_falhasNaInterrupcao;
    m_escritaRetomada = false;
    Pausa(pausaAposFalha);
    return lida;
}

void TVinculoAsuan::EncerrarInterrupcao()
{
    m_fimInterrupcao = TLeituraEsteira::FimInterrupcao{m_inicioInterrupcao, m_interrupcao, m_falhasNaInterrupcao};
    m_interrupcao = FalhaEsteira::Nenhuma;
}

TLeituraEsteira TVinculoAsuan::LerRetornoEsteira(const TTextosAnteriores &anteriores)
{
    TLeituraEsteira lida = LerDaPlc(anteriores);
    lida.fimInterrupcao = std::exchange(m_fimInterrupcao, std::nullopt);
    return lida;
}

TLeituraEsteira TVinculoAsuan::LerDaPlc(const TTextosAnteriores &anteriores)
{
    const QString &anterior = anteriores.caixa;
    const bool escritaRecusada = m_falhaEscrita.exchange(false);
    if (escritaRecusada) {
        if (m_interrupcao == FalhaEsteira::Nenhuma)
            return FalhaDoVinculo(FalhaEsteira::ConfirmacaoPlc, QStringLiteral("a PLC recusou a escrita do handshake"));
        ++m_falhasNaInterrupcao;
        m_escritaRetomada = false;
        Pausa(pausaAposFalha);
    }
    QString identificador;
    try {
        identificador = m_opc->LerItemOPC(slotIdentificador);
    } catch (const std::exception &e) {
        return FalhaDoVinculo(FalhaEsteira::IdentificadorPlc, QString::fromUtf8(e.what()));
    }
    const bool caixaLevantada = identificador == QLatin1String("1");
    QString texto;
    try {
        for (int slot = 0; caixaLevantada && slot <= QtdeTagLeitura; ++slot) {
            const QString valor = m_opc->LerItemOPC(slot);
            if (valor.isEmpty())
                continue;
            bool ok = false;
            const int codigo = valor.toInt(&ok);
            if (!ok)
                throw std::runtime_error(QStringLiteral("'%1' do slot %2 não é um código de caractere").arg(valor).arg(slot).toStdString());
            texto += QChar(codigo);
        }
    } catch (const std::exception &e) {
        return FalhaDoVinculo(FalhaEsteira::DadosBalancaPlc, QString::fromUtf8(e.what()));
    }
    if (m_interrupcao != FalhaEsteira::Nenhuma) {
        // The PLC answers again. The outage is over once it also took the
        // station's writes: the "ready" the outage may have lost, or the
        // handshake of the box that waits.
        if (m_escritaRetomada && !escritaRecusada) {
            EncerrarInterrupcao();
        } else if (!caixaLevantada) {
            m_escritaRetomada = m_opc->EscreverItemOPC(slotEscrita, QStringLiteral("1"));
            if (m_escritaRetomada)
                m_execucao.Monitoragem(QStringLiteral("DSR: ") + m_tags.TagWrite + QStringLiteral(" = 1"));
            Pausa(m_escritaRetomada ? pausaEntreLeituras : pausaAposFalha);
            return {};
        } else {
            m_escritaRetomada = true;
        }
    }
    if (!caixaLevantada) {
        Pausa(pausaEntreLeituras);
        return {};
    }
    if (texto == anterior) {
        // Still raised because the reset never reached the PLC: the box is
        // taken again, without a row, and the station is ready once more.
        if (m_identificadorPendente) {
            m_execucao.Monitoragem(QStringLiteral("Caixa já tomada lida de novo: ") + texto);
            CaixaTomada();
            Pronto();
            return {};
        }
        texto.clear();
    }
    TLeituraEsteira lida;
    lida.texto = texto;
    if (texto.isEmpty()) {
        lida.falha = FalhaEsteira::SemPreEtiqueta;
        // Taken all the same, so the raised identifier is refused once and
        // not at every poll.
        CaixaTomada();
    } else {
        // Letters where the cycle reads numbers are no box: the run refuses
        // such a text on its own.
        lida.forma = TLeituraEsteira::Forma::Numeros;
    }
    return lida;
}
