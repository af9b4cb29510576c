#pragma once

#include <QProcess>
#include <QString>

// talvo-board running on a free loopback port over the test's database, with
// settings in `pasta` and a login that holds nothing but the board's
// read-only role. `ajustes` adds lines to its settings file.
class PainelEmExecucao {
public:
    explicit PainelEmExecucao(const QString &pasta, const QString &ajustes = {});
    ~PainelEmExecucao();
    PainelEmExecucao(const PainelEmExecucao &) = delete;
    PainelEmExecucao &operator=(const PainelEmExecucao &) = delete;

    // The page's address, http://127.0.0.1:port/ (empty when it did not start).
    QString endereco;

private:
    QProcess m_processo;
};
