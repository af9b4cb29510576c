#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <libpq-fe.h>
#include <mutex>

#include "support/test_database.h"

// The plan of every statement the server runs for a session, nested ones
// included, as auto_explain hands it to the client. With contagens, each
// plan also carries the rows every node read.
class PlanosDaSessao {
public:
    explicit PlanosDaSessao(PGconn *conn, bool contagens = false)
        : m_conn(conn)
    {
        testsupport::exec(conn, QStringLiteral("load 'auto_explain';"
                                               "set auto_explain.log_min_duration = 0;"
                                               "set auto_explain.log_nested_statements = on;"
                                               "set auto_explain.log_format = json;"
                                               "set auto_explain.log_level = notice;"
                                               "set auto_explain.log_timing = off;"
                                               "set auto_explain.log_analyze = %1;"
                                               "set client_min_messages = notice")
                                    .arg(contagens ? QLatin1String("on") : QLatin1String("off")));
        m_anterior = PQsetNoticeProcessor(conn, &PlanosDaSessao::receber, this);
    }

    ~PlanosDaSessao()
    {
        testsupport::exec(m_conn, QStringLiteral("set auto_explain.log_min_duration = -1"));
        PQsetNoticeProcessor(m_conn, m_anterior, nullptr);
    }
    PlanosDaSessao(const PlanosDaSessao &) = delete;
    PlanosDaSessao &operator=(const PlanosDaSessao &) = delete;

    QList<QJsonObject> planos()
    {
        std::lock_guard lock(m_mutex);
        return m_planos;
    }

private:
    static void receber(void *self, const char *mensagem)
    {
        auto *planos = static_cast<PlanosDaSessao *>(self);
        const QByteArray texto(mensagem);
        const qsizetype inicio = texto.indexOf('{');
        if (inicio < 0)
            return;
        const QJsonObject plano = QJsonDocument::fromJson(texto.mid(inicio)).object();
        if (plano.isEmpty())
            return;
        std::lock_guard lock(planos->m_mutex);
        planos->m_planos.append(plano);
    }

    PGconn *m_conn;
    PQnoticeProcessor m_anterior = nullptr;
    std::mutex m_mutex;
    QList<QJsonObject> m_planos;
};
