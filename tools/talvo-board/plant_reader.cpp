#include "plant_reader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>

namespace {

// Reads stop this long after the last viewer asked.
constexpr auto watchedFor = std::chrono::seconds(30);

QByteArray statement()
{
    QFile file(QStringLiteral(":/plant_read.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::logic_error("the board's statement is missing from the program");
    return file.readAll();
}

QString stamp(const QDateTime &time)
{
    return time.isValid() ? time.toString(Qt::ISODate) : QString();
}

} // namespace

PlantReader::PlantReader(const BoardSettings &settings) : m_settings(settings), m_thread([this] { run(); }) {}

PlantReader::~PlantReader()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void PlantReader::prepareSession(PGconn *connection)
{
    static const QByteArray text = statement();
    for (PGresult *raw : {PQexec(connection, "set jit = off"), PQprepare(connection, "plant_read", text.constData(), 2, nullptr)}) {
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(raw, &PQclear);
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            throw std::runtime_error(QString::fromUtf8(PQerrorMessage(connection)).trimmed().toStdString());
    }
}

QByteArray PlantReader::readPlant(PGconn *connection, const BoardSettings &settings)
{
    const QByteArray silent = QByteArray::number(settings.silentAfterS);
    const QByteArray refusals = QByteArray::number(settings.refusalsPerQuarter);
    const char *values[] = {silent.constData(), refusals.constData()};
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecPrepared(connection, "plant_read", 2, values, nullptr, nullptr, 0), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1)
        throw std::runtime_error(QString::fromUtf8(PQerrorMessage(connection)).trimmed().toStdString());
    return QByteArray(PQgetvalue(result.get(), 0, 0));
}

QByteArray PlantReader::latest()
{
    std::lock_guard lock(m_mutex);
    const bool wasIdle = std::chrono::steady_clock::now() - m_lastWatched > watchedFor;
    m_lastWatched = std::chrono::steady_clock::now();
    if (wasIdle)
        m_wake.notify_one();
    return document();
}

QByteArray PlantReader::document() const
{
    QJsonObject board{{QStringLiteral("read_at"), stamp(m_readAt)},
                      {QStringLiteral("read_ms"), m_readMs},
                      {QStringLiteral("refresh_ms"), m_settings.refreshMs},
                      {QStringLiteral("silent_after_s"), m_settings.silentAfterS},
                      {QStringLiteral("refusals_15min"), m_settings.refusalsPerQuarter},
                      {QStringLiteral("database_error"), m_error.isEmpty() ? QJsonValue() : QJsonValue(m_error)},
                      {QStringLiteral("database_error_since"), m_error.isEmpty() ? QJsonValue() : stamp(m_errorSince)}};
    return QByteArrayLiteral("{\"board\":") + QJsonDocument(board).toJson(QJsonDocument::Compact) +
           QByteArrayLiteral(",\"plant\":") + (m_plant.isEmpty() ? QByteArrayLiteral("null") : m_plant) + '}';
}

void PlantReader::run()
{
    std::unique_ptr<PGconn, decltype(&PQfinish)> pg(nullptr, &PQfinish);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] {
            return m_stop || std::chrono::steady_clock::now() - m_lastWatched <= watchedFor;
        });
        if (m_stop)
            return;
        lock.unlock();
        QByteArray plant;
        QString error;
        QElapsedTimer clock;
        try {
            if (!pg || PQstatus(pg.get()) != CONNECTION_OK) {
                pg.reset(PQconnectdb(m_settings.conninfo.toUtf8().constData()));
                if (PQstatus(pg.get()) != CONNECTION_OK)
                    throw std::runtime_error(QString::fromUtf8(PQerrorMessage(pg.get())).trimmed().toStdString());
                prepareSession(pg.get());
            }
            clock.start();
            plant = readPlant(pg.get(), m_settings);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            // The next turn starts over with a new session.
            pg.reset();
        }
        lock.lock();
        if (error.isEmpty()) {
            m_plant = plant;
            m_readAt = QDateTime::currentDateTime();
            m_readMs = clock.elapsed();
            m_error.clear();
        } else {
            if (m_error.isEmpty())
                m_errorSince = QDateTime::currentDateTime();
            m_error = error;
        }
        m_wake.wait_for(lock, std::chrono::milliseconds(m_settings.refreshMs), [this] { return m_stop; });
    }
}
