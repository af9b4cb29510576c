#pragma once

#include "db/connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

namespace db {

// A named database alias, the component queries refer to by name. It is
// either bound to a handle someone else owns (the host's connection) or, when
// a statement runs while unbound, logs in by itself with its conninfo and runs
// its after-connect handler.
class Database {
public:
    explicit Database(QString name);
    ~Database();

    const QString &name() const { return m_name; }

    // "NAME=VALUE" lines; names are matched without letter case.
    QStringList params() const;
    // The list can only change while unbound, as the host's handle carries
    // its own session.
    void setParams(const QStringList &params);
    QString paramValue(const QString &name) const;

    void bindHandle(PGconn *hostHandle);
    void unbind();
    bool isBound() const;
    bool isConnected() const;

    void setOwnLoginConninfo(const QString &conninfo);
    // Runs once right after an own login; a failure propagates out of the
    // connection attempt and the connection stays open.
    void setAfterConnect(std::function<void(Database &)> handler);

    // The connection statements run on, logging in first when needed.
    std::shared_ptr<Connection> connection();
    // Drops an own login; an adopted handle is only released, never closed.
    void close();
    // Brings a broken connection back on the same handle with its session:
    // the host's role and settings for an adopted handle, the after-connect
    // handler again for an own login. Throws DatabaseError while the server
    // cannot be reached.
    void reconnect();

private:
    QString m_name;
    mutable std::recursive_mutex m_mutex;
    QStringList m_params;
    QString m_conninfo;
    std::function<void(Database &)> m_afterConnect;
    std::shared_ptr<Connection> m_connection;
    bool m_bound = false;
};

// Aliases are found by name without letter case, so "Data_Base" and
// "data_base" are the same database.
namespace registry {
void add(Database *database);
void remove(Database *database);
Database *find(const QString &name);
// Throws DatabaseError when no database has that name.
Database &get(const QString &name);
} // namespace registry

} // namespace db
