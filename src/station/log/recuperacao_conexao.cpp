#include "station/log/recuperacao_conexao.h"

#include "db/database.h"
#include "db/query.h"
#include "db/transaction.h"
#include "host/database_routines.h"
#include "platform/local_clock.h"
#include "station/log/producao_automatica_log.h"

#include <chrono>
#include <map>
#include <mutex>
#include <tuple>

namespace {

constexpr int PausaInicialMs = 250;
constexpr int PausaMaximaMs = 5000;

const QString Reconectando = QStringLiteral("Banco de dados indisponível - Reconectando...");

// A station's journal serves each of its runs in the process (one ending,
// the next starting), so the journals and the state read with them are
// guarded process-wide. Lock order: the connection's mutex
// first, then this one; never the other way round.
std::mutex &mutexDiario()
{
    static std::mutex mutex;
    return mutex;
}

// A row of the journal may already be in the table when the commit that
// wrote it lost its result: the same line, box text, message and creation
// time (to the second, as the column keeps it) name it.
using ChaveRegistro = std::tuple<int, qint64, QString, bool, QString>;

ChaveRegistro chaveRegistro(const RegistroProducaoAutomatica &r)
{
    const qint64 segundo = (r.dataCriacao.toMSecsSinceEpoch() + 500) / 1000;
    return {r.idLinhaProducao, segundo, r.mensagemErro, r.stringPlc.isNull(), r.stringPlc.toString()};
}

int jaGravados(db::Query &consulta, const RegistroProducaoAutomatica &r)
{
    consulta.close();
    consulta.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(r.idLinhaProducao);
    consulta.paramByName(QStringLiteral("data_criacao")).setAsDateTime(r.dataCriacao);
    consulta.paramByName(QStringLiteral("string_plc")).setAsVariant(r.stringPlc, db::ParamType::Text);
    consulta.paramByName(QStringLiteral("mensagem_erro")).setAsString(r.mensagemErro);
    consulta.open();
    return int(consulta.fieldByName(QStringLiteral("quantidade")).asInteger());
}

} // namespace

TRecuperacaoConexao::TRecuperacaoConexao(TAvisosRecuperacao avisos, TDiarioProducao diario,
                                         std::function<void()> recuperada, QString banco)
    : m_avisos(std::move(avisos)), m_diario(std::move(diario)), m_recuperada(std::move(recuperada)), m_banco(std::move(banco)),
      m_pausaMs(PausaInicialMs)
{
    medirRelogio();
    m_trabalho = std::thread([this] { executar(); });
}

TRecuperacaoConexao::~TRecuperacaoConexao()
{
    {
        std::lock_guard lock(mutexDiario());
        m_parar = true;
    }
    m_condicao.notify_all();
    m_trabalho.join();
}

bool TRecuperacaoConexao::emRecuperacao() const
{
    std::lock_guard lock(mutexDiario());
    return m_perdida || m_diario.quantidade() > 0;
}

QString TRecuperacaoConexao::falha() const
{
    std::lock_guard lock(mutexDiario());
    return m_falha;
}

bool TRecuperacaoConexao::conexaoPerdida(const QString &falha)
{
    // Asked before taking the journal's lock (see the lock order).
    const bool quebrada = db::registry::get(m_banco).connection()->isBroken();
    std::lock_guard lock(mutexDiario());
    if (m_perdida)
        return true;
    if (!quebrada)
        return false;
    m_perdida = true;
    m_falha = falha;
    m_avisos.Monitoragem(QStringLiteral("Conexão com o banco de dados perdida: ") + falha);
    m_avisos.setStatus(Reconectando);
    m_condicao.notify_all();
    return true;
}

void TRecuperacaoConexao::verificarDiario()
{
    std::lock_guard lock(mutexDiario());
    try {
        m_diario.preparar();
    } catch (const std::exception &e) {
        const QString erro = QString::fromUtf8(e.what());
        m_avisos.Monitoragem(QStringLiteral("ERRO: ") + erro +
                             QStringLiteral(" - sem o diário, uma queda do banco de dados perde os registros das caixas."));
        m_avisos.setStatus(QStringLiteral("Diário da produção indisponível - ") + erro);
        return;
    }
    try {
        if (const int adotados = m_diario.adotarDiarioAntigo())
            m_avisos.Monitoragem(QStringLiteral("Diário antigo da pasta tomado por esta estação: %1 registro(s)").arg(adotados));
    } catch (const std::exception &e) {
        m_avisos.Monitoragem(QStringLiteral("ERRO: ") + QString::fromUtf8(e.what()) +
                             QStringLiteral(" - o diário antigo da pasta fica onde está."));
    }
}

void TRecuperacaoConexao::medirRelogio()
{
    try {
        const QDateTime antes = platform::localNow();
        const QDateTime servidor = DataHoraServidor();
        const QDateTime depois = platform::localNow();
        // sysdate is cut to the second: its middle against the middle of the wait.
        m_desvioRelogioMs = antes.addMSecs(antes.msecsTo(depois) / 2).msecsTo(servidor.addMSecs(500));
    } catch (const std::exception &e) {
        m_avisos.Monitoragem(QStringLiteral("Hora do servidor não lida, mantida a diferença anterior: ") +
                             QString::fromUtf8(e.what()));
    }
}

QDateTime TRecuperacaoConexao::horaDoServidor() const
{
    const QDateTime hora = platform::localNow().addMSecs(m_desvioRelogioMs);
    return hora.addMSecs(-hora.time().msec());
}

void TRecuperacaoConexao::guardar(const RegistroProducaoAutomatica &registro)
{
    std::lock_guard lock(mutexDiario());
    m_diario.acrescentar(registro);
    m_avisos.setStatus(Reconectando);
    m_condicao.notify_all();
}

void TRecuperacaoConexao::aguardarPausa(std::unique_lock<std::mutex> &lock)
{
    m_condicao.wait_for(lock, std::chrono::milliseconds(m_pausaMs), [this] { return m_parar; });
    m_pausaMs = std::min(m_pausaMs * 2, PausaMaximaMs);
}

void TRecuperacaoConexao::executar()
{
    std::unique_lock lock(mutexDiario());
    for (;;) {
        m_condicao.wait(lock, [this] { return m_parar || m_perdida || m_diario.quantidade() > 0; });
        if (m_parar)
            return;
        if (m_perdida) {
            lock.unlock();
            QString erro;
            try {
                db::registry::get(m_banco).reconnect();
            } catch (const std::exception &e) {
                erro = QString::fromUtf8(e.what());
            }
            lock.lock();
            if (!erro.isEmpty()) {
                m_falha = erro;
                aguardarPausa(lock);
                continue;
            }
            m_perdida = false;
            m_pausaMs = PausaInicialMs;
            m_avisos.Monitoragem(QStringLiteral("Conexão com o banco de dados restabelecida."));
            // The server may have been moved or its clock set meanwhile.
            lock.unlock();
            medirRelogio();
            lock.lock();
        }
        lock.unlock();
        const bool gravado = gravarDiario();
        if (gravado)
            m_recuperada();
        lock.lock();
        if (!gravado && !m_perdida)
            aguardarPausa(lock);
    }
}

bool TRecuperacaoConexao::gravarDiario()
{
    try {
        db::Transaction transacao(m_banco);
        std::lock_guard lock(mutexDiario());
        QStringList separadas;
        const QList<RegistroProducaoAutomatica> registros = m_diario.registros(separadas);
        for (const QString &linha : std::as_const(separadas))
            m_avisos.Monitoragem(QStringLiteral("Linha do diário da produção guardada à parte ") + linha);
        // Rows already in the table are counted before anything is written,
        // so two equal rows of the journal are told from one written twice.
        db::Query consulta(m_banco);
        consulta.addLine(QStringLiteral("select count(*) quantidade from talvo_pcp.producao_automatica where id_linha_producao = :id_linha_producao and data_criacao = cast(:data_criacao as timestamp(0)) and string_plc is not distinct from :string_plc and mensagem_erro = :mensagem_erro"));
        std::map<ChaveRegistro, int> presentes;
        for (const RegistroProducaoAutomatica &registro : registros) {
            const ChaveRegistro chave = chaveRegistro(registro);
            if (presentes.find(chave) == presentes.end())
                presentes.emplace(chave, jaGravados(consulta, registro));
        }
        db::Query chave(m_banco);
        db::Query insere(m_banco);
        prepararProducaoAutomatica(chave, insere);
        int gravados = 0;
        for (const RegistroProducaoAutomatica &registro : registros) {
            int &presente = presentes[chaveRegistro(registro)];
            if (presente > 0) {
                --presente;
                m_avisos.Monitoragem(QStringLiteral("Registro do diário da produção já gravado no banco de dados, não repetido: ") +
                                     registro.mensagemErro + QStringLiteral(" / ") + registro.stringPlc.toString());
                continue;
            }
            GravarProducaoAutomatica(chave, insere, registro);
            ++gravados;
        }
        transacao.commit();
        m_diario.esvaziar();
        if (gravados > 0)
            m_avisos.Monitoragem(QStringLiteral("Diário da produção gravado no banco de dados: %1 registro(s).")
                                     .arg(gravados));
        return true;
    } catch (const std::exception &e) {
        const QString erro = QString::fromUtf8(e.what());
        const bool quebrada = db::registry::get(m_banco).connection()->isBroken();
        std::lock_guard lock(mutexDiario());
        if (quebrada) {
            m_perdida = true;
            m_falha = erro;
            return false;
        }
        // Rows the database refuses would hold the line for good: they are
        // kept aside on disk and the station carries on.
        try {
            m_diario.separar();
            m_avisos.Monitoragem(QStringLiteral("O banco de dados recusou o diário da produção (%1); registros guardados em %2.separado")
                                     .arg(erro, m_diario.caminho()));
            return true;
        } catch (const std::exception &separacao) {
            m_avisos.Monitoragem(QStringLiteral("ERRO: diário da produção não gravado: ") + erro + QStringLiteral(" / ") +
                                 QString::fromUtf8(separacao.what()));
            return false;
        }
    }
}
