#include "station/publicacao_estado.h"

#include "db/connection.h"

#include <QAbstractSocket>
#include <QIODevice>
#include <QMetaObject>
#include <QTcpServer>
#include <libpq-fe.h>
#include <algorithm>
#include <vector>

struct TPublicacaoEstado::Partilhado {
    std::mutex mutex;
    std::condition_variable mudou;
    Estado estado;
    bool novo = true;
    bool fim = false;
    // Sampled on the link's thread, read by the writer.
    std::optional<bool> esteiraConectada;
    // Login of the shared connection: keyword/value pairs and the role it had set.
    std::vector<std::pair<std::string, std::string>> parametros;
    std::string papel;
    PGconn *conexao = nullptr;
};

namespace {

// The station's row: created at its first write, then updated in place.
const char *const InsercaoEstado =
    "insert into talvo_pcp.estado_estacao (estacao, id_linha_producao, estado, banco_em_falha, "
    "impressora_em_falha, esteira_conectada, ultima_caixa, ultimo_erro, atualizado_em) "
    "values ($1, $2::numeric, $3, $4::numeric, $5::numeric, $6::numeric, "
    "localtimestamp(0) - make_interval(secs => $7::bigint), $8, localtimestamp(0)) "
    "on conflict (estacao) do update set id_linha_producao = excluded.id_linha_producao, estado = excluded.estado, "
    "banco_em_falha = excluded.banco_em_falha, impressora_em_falha = excluded.impressora_em_falha, "
    "esteira_conectada = excluded.esteira_conectada, "
    "ultima_caixa = coalesce(excluded.ultima_caixa, talvo_pcp.estado_estacao.ultima_caixa), "
    "ultimo_erro = case when excluded.ultima_caixa is null then talvo_pcp.estado_estacao.ultimo_erro "
    "else excluded.ultimo_erro end, atualizado_em = excluded.atualizado_em";

std::string texto(PGresult *res, int coluna)
{
    return PQgetisnull(res, 0, coluna) ? std::string() : std::string(PQgetvalue(res, 0, coluna));
}

// Frees the result; the server's message when the command failed.
QString resultado(PGresult *res)
{
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK || PQresultStatus(res) == PGRES_TUPLES_OK;
    const QString falha = ok ? QString() : QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    PQclear(res);
    return falha;
}

} // namespace

TPublicacaoEstado::TPublicacaoEstado(db::Connection &compartilhada, const QString &estacao, int idLinhaProducao,
                                     QObject *vinculo, std::function<void(const QString &)> monitor)
    : m_estacao(estacao), m_idLinhaProducao(idLinhaProducao), m_vinculo(vinculo), m_monitor(std::move(monitor)),
      m_partilhado(std::make_shared<Partilhado>())
{
    {
        std::lock_guard trava(compartilhada.mutex());
        PQconninfoOption *opcoes = PQconninfo(compartilhada.handle());
        for (PQconninfoOption *o = opcoes; o && o->keyword; ++o)
            if (o->val && *o->val)
                m_partilhado->parametros.emplace_back(o->keyword, o->val);
        PQconninfoFree(opcoes);
    }
    // A stopping station waits for its last write: never for long.
    if (std::none_of(m_partilhado->parametros.begin(), m_partilhado->parametros.end(),
                     [](const auto &par) { return par.first == "connect_timeout"; }))
        m_partilhado->parametros.emplace_back("connect_timeout", "3");
    try {
        const db::ResultHandle papeis = compartilhada.execute(QStringLiteral("select current_user, session_user"), {});
        if (texto(papeis.get(), 0) != texto(papeis.get(), 1))
            m_partilhado->papel = texto(papeis.get(), 0);
    } catch (const std::exception &e) {
        // The run goes on; its first write tells whether the login alone may write the row.
        m_monitor(QStringLiteral("Papel da conexão não lido para publicar o estado da estação: ") + QString::fromUtf8(e.what()));
    }
    m_thread = std::thread([this] { executar(); });
}

TPublicacaoEstado::~TPublicacaoEstado()
{
    {
        std::lock_guard trava(m_partilhado->mutex);
        m_partilhado->estado.rodando = false;
        m_partilhado->fim = true;
    }
    m_partilhado->mudou.notify_one();
    m_thread.join();
    if (m_partilhado->conexao)
        PQfinish(m_partilhado->conexao);
}

void TPublicacaoEstado::caixa(const QString &erro)
{
    {
        std::lock_guard trava(m_partilhado->mutex);
        Estado &e = m_partilhado->estado;
        e.ultimaCaixa = std::chrono::steady_clock::now();
        e.ultimoErro = erro;
        e.impressoraEmFalha = erro.startsWith(QLatin1String("ERROR_9992"));
        m_partilhado->novo = true;
    }
    m_partilhado->mudou.notify_one();
}

void TPublicacaoEstado::banco(bool emFalha)
{
    {
        std::lock_guard trava(m_partilhado->mutex);
        if (m_partilhado->estado.bancoEmFalha == emFalha)
            return;
        m_partilhado->estado.bancoEmFalha = emFalha;
        m_partilhado->novo = true;
    }
    m_partilhado->mudou.notify_one();
}

void TPublicacaoEstado::executar()
{
    Partilhado &p = *m_partilhado;
    QString falhaAnterior;
    std::unique_lock trava(p.mutex);
    for (;;) {
        p.mudou.wait_for(trava, std::chrono::seconds(intervaloSegundos), [&p] { return p.novo || p.fim; });
        const bool ultimo = p.fim;
        // What the link said at the last sample; a change is written at the next turn.
        p.estado.esteiraConectada = p.esteiraConectada;
        const Estado estado = p.estado;
        p.novo = false;
        trava.unlock();
        const QString falha = gravar(estado);
        if (falha.isEmpty() != falhaAnterior.isEmpty())
            m_monitor(falha.isEmpty() ? QStringLiteral("Estado da estação publicado de novo.")
                                      : QStringLiteral("Estado da estação não publicado: ") + falha);
        falhaAnterior = falha;
        if (!ultimo)
            amostrarEsteira();
        trava.lock();
        if (ultimo)
            return;
    }
}

void TPublicacaoEstado::amostrarEsteira()
{
    if (!m_vinculo)
        return;
    // The link's sockets live on its thread; the answer comes back through
    // the shared part, which outlives a sample still queued.
    std::weak_ptr<Partilhado> partilhado = m_partilhado;
    QObject *vinculo = m_vinculo;
    QMetaObject::invokeMethod(
        vinculo,
        [partilhado, vinculo] {
            std::optional<bool> conectada;
            for (QIODevice *dispositivo : vinculo->findChildren<QIODevice *>()) {
                const auto *socket = qobject_cast<QAbstractSocket *>(dispositivo);
                const bool aberto = socket ? socket->state() == QAbstractSocket::ConnectedState : dispositivo->isOpen();
                conectada = conectada.value_or(false) || aberto;
            }
            if (!conectada && !vinculo->findChildren<QTcpServer *>().isEmpty())
                conectada = false;
            if (const auto p = partilhado.lock()) {
                std::lock_guard trava(p->mutex);
                if (p->esteiraConectada != conectada) {
                    p->esteiraConectada = conectada;
                    p->novo = true;
                    p->mudou.notify_one();
                }
            }
        },
        Qt::QueuedConnection);
}

QString TPublicacaoEstado::gravar(const Estado &estado)
{
    Partilhado &p = *m_partilhado;
    if (p.conexao && PQstatus(p.conexao) != CONNECTION_OK) {
        PQfinish(p.conexao);
        p.conexao = nullptr;
    }
    if (!p.conexao) {
        std::vector<const char *> chaves, valores;
        for (const auto &[chave, valor] : p.parametros) {
            chaves.push_back(chave.c_str());
            valores.push_back(valor.c_str());
        }
        chaves.push_back(nullptr);
        valores.push_back(nullptr);
        p.conexao = PQconnectdbParams(chaves.data(), valores.data(), 0);
        if (PQstatus(p.conexao) != CONNECTION_OK)
            return QString::fromUtf8(PQerrorMessage(p.conexao)).trimmed();
        if (!p.papel.empty()) {
            char *papel = PQescapeIdentifier(p.conexao, p.papel.c_str(), p.papel.size());
            const QString falha = resultado(PQexec(p.conexao, ("set role " + std::string(papel ? papel : "")).c_str()));
            PQfreemem(papel);
            if (!falha.isEmpty()) {
                PQfinish(p.conexao);
                p.conexao = nullptr;
                return falha;
            }
        }
        // Written every few seconds for the whole run: parsed and planned
        // once per connection.
        const QString falha = resultado(PQprepare(p.conexao, "estado_estacao", InsercaoEstado, 8, nullptr));
        if (!falha.isEmpty()) {
            PQfinish(p.conexao);
            p.conexao = nullptr;
            return falha;
        }
    }
    const QByteArray estacao = m_estacao.toUtf8();
    const QByteArray linha = QByteArray::number(m_idLinhaProducao);
    const QByteArray situacao = estado.rodando ? "rodando" : "parado";
    const QByteArray banco = estado.bancoEmFalha ? "1" : "0";
    const QByteArray impressora = estado.impressoraEmFalha ? "1" : "0";
    const QByteArray esteira = estado.esteiraConectada ? (*estado.esteiraConectada ? "1" : "0") : QByteArray();
    // The box's age rather than the station's clock: the row's times are all the database's.
    const QByteArray idadeCaixa =
        estado.ultimaCaixa ? QByteArray::number(std::chrono::duration_cast<std::chrono::seconds>(
                                                    std::chrono::steady_clock::now() - *estado.ultimaCaixa).count())
                           : QByteArray();
    const QByteArray erro = estado.ultimoErro.left(4000).toUtf8();
    const char *valores[] = {estacao.constData(), linha.constData(), situacao.constData(), banco.constData(),
                             impressora.constData(), estado.esteiraConectada ? esteira.constData() : nullptr,
                             estado.ultimaCaixa ? idadeCaixa.constData() : nullptr,
                             estado.ultimaCaixa ? erro.constData() : nullptr};
    PGresult *res = PQexecPrepared(p.conexao, "estado_estacao", 8, valores, nullptr, nullptr, 0);
    return resultado(res);
}
