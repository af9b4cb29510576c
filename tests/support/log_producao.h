#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace testsupport {

// One production log row, as text ("<null>" for a null).
struct LinhaProducao {
    QString mensagem;
    QString stringPlc;
    QString preEtiqueta;
    QString loteEntrada;
    QString linha;
};

// The production log rows written since it was made. Every look opens a
// connection of its own, so it also works across a database restart.
class LogProducao {
public:
    LogProducao();

    QList<LinhaProducao> linhas() const;
    // Waits, running the event loop, until there are at least n rows.
    QList<LinhaProducao> aguardar(int n, int milissegundos = 10000) const;
    // The newest row before this log began.
    const QString &inicio() const { return m_inicio; }

private:
    QString m_inicio;
};

// A conveyor box text: product (9 digits), pre-label (10 digits), "R10",
// pieces, "%", weight in grams, "g".
QByteArray textoCaixa(const char *produto, const char *preEtiqueta, const char *pecas, const char *gramas);

} // namespace testsupport
