#include "station/log/recuperacao_conexao.h"

#include "db/database.h"
#include "db/database_error.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/failure_class.h"
#include "host/database_routines.h"
#include "platform/local_clock.h"
#include "station/log/mensagem_impressao.h"
#include "station/log/producao_automatica_log.h"

#include <chrono>
#include <map>
#include <mutex>
#include <tuple>

namespace {

constexpr int PausaInicialMs = 250;
constexpr int PausaMaximaMs = 5000;

// The server's clock is read again this often while the line runs: a
// reading with a shorter round trip replaces the one kept.
constexpr std::chrono::minutes IntervaloRelogio{10};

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

void comandoNoBanco(const QString &banco, const QString &comando)
{
    db::Query q(banco);
    q.addLine(comando);
    q.execSql();
}

// A row journaled before boxes had an identity may already be in the table
// when the commit that wrote it lost its result: the same line, box text,
// message and creation time (to the second, as the column keeps it) name it.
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

bool TRecuperacaoConexao::emRecuperacao()
{
    std::lock_guard lock(mutexDiario());
    return m_perdida || linhasPendentes() > 0;
}

int TRecuperacaoConexao::linhasPendentes()
{
    QString ilegivel;
    const int linhas = m_diario.quantidade(&ilegivel);
    if (!ilegivel.isEmpty())
        dizerFalhaDoDiario(QStringLiteral("ler"), QStringLiteral("ERRO: diário da produção ilegível, seus registros não são gravados: ") + ilegivel);
    return linhas - m_jaGravados - m_naoSeparadas;
}

QString TRecuperacaoConexao::falha() const
{
    std::lock_guard lock(mutexDiario());
    return m_falha;
}

bool TRecuperacaoConexao::conexaoPerdida(const std::exception &falha)
{
    // The failure's code, not the connection's state now: another thread
    // may already have reconnected it.
    const bool quebrada = db::failureClass(falha) == db::FailureClass::Passing ||
                          db::registry::get(m_banco).connection()->isBroken();
    const QString texto = QString::fromUtf8(falha.what());
    std::lock_guard lock(mutexDiario());
    if (m_perdida)
        return true;
    if (!quebrada)
        return false;
    m_perdida = true;
    m_falha = texto;
    m_avisos.Monitoragem(QStringLiteral("Conexão com o banco de dados perdida: ") + texto);
    m_avisos.setStatus(Reconectando);
    m_condicao.notify_all();
    return true;
}

void TRecuperacaoConexao::vigiarPosse(TPosseDiario &posse)
{
    std::lock_guard lock(mutexDiario());
    m_posse = &posse;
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
        // The failure says where the old journal is now.
        m_avisos.Monitoragem(QStringLiteral("ERRO: ") + QString::fromUtf8(e.what()));
    }
    adotarOutrasLinhas();
    // Rows taken are written as soon as the connection allows.
    m_condicao.notify_all();
}

void TRecuperacaoConexao::adotarOutrasLinhas()
{
    QStringList outros = TDiarioProducao::diariosDaMesmaEstacao(m_diario.caminho()) + m_diario.outrasLinhasPorTomar();
    outros.removeDuplicates();
    outros.removeAll(m_diario.caminho());
    for (const QString &outro : std::as_const(outros)) {
        try {
            // A process running the station on that line replays its own.
            const TPosseDiario posse(outro);
            if (const int adotados = m_diario.adotarOutraLinha(outro))
                m_avisos.Monitoragem(QStringLiteral("Diário \"%1\" de outra linha desta estação tomado: %2 registro(s)").arg(outro).arg(adotados));
        } catch (const DiarioEmUso &) {
        } catch (const std::exception &e) {
            m_avisos.Monitoragem(QStringLiteral("ERRO: ") + QString::fromUtf8(e.what()));
        }
    }
}

void TRecuperacaoConexao::medirRelogio()
{
    try {
        const InstanteMonotonico antes = InstanteMonotonico::agora();
        const QDateTime servidor = DataHoraServidor();
        m_relogio.leitura(antes, servidor, InstanteMonotonico::agora());
    } catch (const std::exception &e) {
        const QString erro = QString::fromUtf8(e.what());
        m_avisos.Monitoragem(m_relogio.medido()
                                 ? QStringLiteral("Hora do servidor não lida, mantida a medida anterior: ") + erro
                                 : QStringLiteral("Hora do servidor não lida: ") + erro +
                                       QStringLiteral(" - as caixas guardadas são postas na hora do servidor quando ele for lido."));
    }
}

QDateTime TRecuperacaoConexao::horaDoServidor() const
{
    if (const std::optional<QDateTime> hora = m_relogio.em(InstanteMonotonico::agora()))
        return *hora;
    const QDateTime hora = platform::localNow();
    return hora.addMSecs(-hora.time().msec());
}

void TRecuperacaoConexao::guardar(RegistroProducaoAutomatica registro)
{
    if (!m_relogio.medido())
        registro.instanteSemHora = InstanteMonotonico::agora();
    std::lock_guard lock(mutexDiario());
    if (m_posse)
        m_posse->confirmar();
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
        const bool acordado =
            m_condicao.wait_for(lock, IntervaloRelogio, [this] { return m_parar || m_perdida || m_diario.quantidade() > 0; });
        if (m_parar)
            return;
        if (!acordado) {
            lock.unlock();
            medirRelogio();
            lock.lock();
            continue;
        }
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
        const bool novos = linhasPendentes() > 0;
        // Unreadable lines a full disk kept in the journal are set aside
        // before it may be emptied.
        const bool separar = m_naoSeparadas > 0;
        lock.unlock();
        const bool gravado = novos || separar ? gravarDiario() : esvaziarDiario();
        lock.lock();
        // Written, even while unreadable lines still wait to be set aside.
        if (novos && !m_perdida && linhasPendentes() <= 0) {
            lock.unlock();
            m_recuperada();
            lock.lock();
        }
        // Passing failures and a journal that cannot be emptied are tried
        // again after a pause.
        if ((!gravado || m_jaGravados > 0) && !m_perdida)
            aguardarPausa(lock);
        else if (gravado)
            m_pausaMs = PausaInicialMs;
    }
}

void TRecuperacaoConexao::dizerFalhaDoDiario(const QString &estado, const QString &linha)
{
    if (estado == m_estadoDiario)
        return;
    m_estadoDiario = estado;
    if (!linha.isEmpty())
        m_avisos.Monitoragem(linha);
}

bool TRecuperacaoConexao::esvaziarDiario()
{
    std::lock_guard lock(mutexDiario());
    return esvaziarSobTrava();
}

bool TRecuperacaoConexao::esvaziarSobTrava()
{
    try {
        m_diario.esvaziar();
    } catch (const std::exception &e) {
        // Its rows are in the database: the run goes on live, and a replay
        // of them later finds them by their identities.
        dizerFalhaDoDiario(QStringLiteral("esvaziar"),
                           QStringLiteral("ERRO: diário da produção gravado no banco de dados mas não esvaziado (") +
                               QString::fromUtf8(e.what()) + QStringLiteral("); nova tentativa em seguida."));
        return false;
    }
    if (m_estadoDiario == QLatin1String("esvaziar"))
        m_avisos.Monitoragem(QStringLiteral("Diário da produção esvaziado: ") + m_diario.caminho());
    m_jaGravados = 0;
    dizerFalhaDoDiario(QString(), QString());
    return true;
}

bool TRecuperacaoConexao::gravarDiario()
{
    try {
        db::Transaction transacao(m_banco);
        // Held until the journal is emptied: a row the run journals
        // meanwhile waits, and is never emptied unwritten.
        std::lock_guard lock(mutexDiario());
        if (m_posse)
            m_posse->confirmar();
        QStringList separadas;
        QString naoSeparadas;
        const QList<RegistroProducaoAutomatica> todos = m_diario.registros(separadas, naoSeparadas);
        if (naoSeparadas.isEmpty())
            for (const QString &linha : std::as_const(separadas))
                m_avisos.Monitoragem(QStringLiteral("Linha do diário da produção guardada à parte ") + linha);
        // Rows written before whose journal could not be emptied are not
        // offered again.
        QList<RegistroProducaoAutomatica> registros = todos.mid(std::min<qsizetype>(m_jaGravados, todos.size()));
        for (RegistroProducaoAutomatica &registro : registros) {
            if (!registro.instanteSemHora)
                continue;
            if (const std::optional<QDateTime> hora = m_relogio.em(*registro.instanteSemHora)) {
                registro.dataCriacao = *hora;
                registro.instanteSemHora.reset();
            } else {
                m_avisos.Monitoragem(QStringLiteral("Registro do diário da produção gravado com a hora da estação, sem medida da hora do servidor: ") +
                                     registro.mensagemErro + QStringLiteral(" / ") + registro.stringPlc.toString());
            }
        }
        // Rows without an identity already in the table are counted before
        // anything is written, so two equal rows of the journal are told
        // from one written twice.
        db::Query consulta(m_banco);
        consulta.addLine(QStringLiteral("select count(*) quantidade from talvo_pcp.producao_automatica where id_linha_producao = :id_linha_producao and data_criacao = cast(:data_criacao as timestamp(0)) and string_plc is not distinct from :string_plc and mensagem_erro = :mensagem_erro and id_caixa is null"));
        std::map<ChaveRegistro, int> presentes;
        for (const RegistroProducaoAutomatica &registro : registros) {
            const ChaveRegistro chave = chaveRegistro(registro);
            if (registro.idCaixa.isNull() && presentes.find(chave) == presentes.end())
                presentes.emplace(chave, jaGravados(consulta, registro));
        }
        TGravacaoDiario gravacao(m_banco);
        QList<std::pair<RegistroProducaoAutomatica, QString>> recusados;
        int gravados = 0;
        const auto repetido = [this](const RegistroProducaoAutomatica &r) {
            m_avisos.Monitoragem(QStringLiteral("Registro do diário da produção já gravado no banco de dados, não repetido: ") +
                                 r.mensagemErro + QStringLiteral(" / ") + r.stringPlc.toString());
        };
        for (const RegistroProducaoAutomatica &registro : registros) {
            if (registro.idCaixa.isNull()) {
                int &presente = presentes[chaveRegistro(registro)];
                if (presente > 0) {
                    --presente;
                    repetido(registro);
                    continue;
                }
            }
            // A row the database refuses for its data is set aside alone;
            // any other failure leaves the whole journal for a later try.
            comandoNoBanco(m_banco, QStringLiteral("savepoint registro_diario"));
            try {
                if (gravacao.gravar(registro)) {
                    ++gravados;
                } else {
                    repetido(registro);
                    if (gravacao.rastrearEtiquetaNaoImpressa(registro))
                        m_avisos.Monitoragem(QStringLiteral("Caixa gravada apesar da confirmação perdida, sem etiqueta: registrado %1, caixa oferecida para reimpressão / %2")
                                                 .arg(mensagens_erro::ERROR_9992, registro.stringPlc.toString()));
                }
                comandoNoBanco(m_banco, QStringLiteral("release savepoint registro_diario"));
            } catch (const std::exception &e) {
                if (db::failureClass(e) != db::FailureClass::Refused)
                    throw;
                comandoNoBanco(m_banco, QStringLiteral("rollback to savepoint registro_diario"));
                recusados.append({registro, QString::fromUtf8(e.what())});
            }
        }
        transacao.commit();
        if (gravados > 0)
            m_avisos.Monitoragem(QStringLiteral("Diário da produção gravado no banco de dados: %1 registro(s).").arg(gravados));
        try {
            m_diario.separar(recusados);
        } catch (const std::exception &e) {
            // Kept in the journal until they can be set aside; the rows
            // written meanwhile are found by their identities next time.
            m_jaGravados = 0;
            dizerFalhaDoDiario(QStringLiteral("separar"),
                               QStringLiteral("ERRO: registros recusados pelo banco de dados não guardados à parte: ") +
                                   QString::fromUtf8(e.what()));
            return false;
        }
        for (const auto &[registro, motivo] : std::as_const(recusados))
            m_avisos.Monitoragem(QStringLiteral("Registro do diário da produção recusado pelo banco de dados, guardado em %1.separado (%2): %3 / %4")
                                     .arg(m_diario.caminho(), motivo, registro.mensagemErro, registro.stringPlc.toString()));
        m_jaGravados = int(todos.size());
        if (!naoSeparadas.isEmpty()) {
            // The rows are in the database; the lines that cannot be read
            // wait in the journal for room to be set aside.
            m_naoSeparadas = int(separadas.size());
            dizerFalhaDoDiario(QStringLiteral("separar ilegíveis"),
                               QStringLiteral("ERRO: %1 linha(s) ilegível(is) do diário da produção mantida(s) nele, não guardada(s) à parte: %2")
                                   .arg(separadas.size())
                                   .arg(naoSeparadas));
            return false;
        }
        m_naoSeparadas = 0;
        esvaziarSobTrava();
        return true;
    } catch (const std::exception &e) {
        const QString erro = QString::fromUtf8(e.what());
        const bool quebrada = db::registry::get(m_banco).connection()->isBroken();
        const auto *falha = dynamic_cast<const db::DatabaseError *>(&e);
        const QString codigo = falha ? falha->sqlState() : QString();
        std::lock_guard lock(mutexDiario());
        // A server gone, or one that does not write yet (a standby not yet
        // promoted), is reached again through a new connection.
        if (quebrada || codigo.startsWith(QLatin1String("08")) || codigo.startsWith(QLatin1String("57P0")) ||
            codigo == QLatin1String("25006")) {
            m_perdida = true;
            m_falha = erro;
        }
        dizerFalhaDoDiario(QStringLiteral("gravar ") + codigo,
                           QStringLiteral("Diário da produção não gravado, mantido para nova tentativa%1: %2")
                               .arg(codigo.isEmpty() ? QString() : QStringLiteral(" (") + codigo + QLatin1Char(')'), erro));
        return false;
    }
}
