#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// Points the system's temporary folder at a fresh folder for the life of the
// object, so the devices' work folder and its "PORT.INI" start empty.
class PastaTemporariaIsolada {
public:
    PastaTemporariaIsolada() : m_anterior(qgetenv("TMPDIR")), m_tinha(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", m_pasta.path().toLocal8Bit());
    }
    ~PastaTemporariaIsolada()
    {
        if (m_tinha)
            qputenv("TMPDIR", m_anterior);
        else
            qunsetenv("TMPDIR");
    }
    QString caminho() const { return m_pasta.path(); }

private:
    QTemporaryDir m_pasta;
    QByteArray m_anterior;
    bool m_tinha;
};
