#pragma once

#include "board_settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

typedef struct pg_conn PGconn;

// Reads the whole plant in one statement on a thread and a connection of its
// own, once per refresh while someone watches, and keeps the last document
// for every viewer: a hundred browsers cost the database what one does.
// Nobody watching, nothing is read.
class PlantReader {
public:
    explicit PlantReader(const BoardSettings &settings);
    ~PlantReader();

    PlantReader(const PlantReader &) = delete;
    PlantReader &operator=(const PlantReader &) = delete;

    // The latest JSON document (see the man page), and a sign that someone
    // watches, which keeps the reads going.
    QByteArray latest();

    // Settles the session of a new connection for the read: the statement
    // prepared once, and no JIT, whose compiling of a statement of many
    // small index reads costs seconds where the read itself takes
    // milliseconds. Throws std::runtime_error with the server's message.
    static void prepareSession(PGconn *connection);
    // One read on the caller's thread, on a prepared session: the plant's
    // part of the document.
    // Throws std::runtime_error with the server's message.
    static QByteArray readPlant(PGconn *connection, const BoardSettings &settings);

private:
    void run();
    QByteArray document() const;

    const BoardSettings m_settings;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::chrono::steady_clock::time_point m_lastWatched;
    QByteArray m_plant;
    QDateTime m_readAt;
    qint64 m_readMs = 0;
    QString m_error;
    QDateTime m_errorSince;
    std::thread m_thread;
};
