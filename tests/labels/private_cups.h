#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private CUPS scheduler on a socket of its own, with two raw queues whose
// backend writes each job to a file: "Zebra_Balcao" (the default) and
// "Impressora_GENERIC_Teste".
class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();

    // Why the scheduler could not be set up; empty when it runs.
    const QString &problem() const { return m_problem; }
    QString output(const QString &printer) const { return m_folder.filePath(QStringLiteral("out/") + printer); }

    // The next job the printer's backend has written (the file is replaced
    // whole by each job); empty when none arrives.
    QByteArray take(const QString &printer);

private:
    void write(const QString &name, const QByteArray &content);
    bool admin(const QStringList &arguments);

    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_problem;
};
