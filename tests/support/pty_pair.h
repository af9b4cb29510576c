#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Two connected pseudo-terminals made by socat, reachable through the links
// ponta() and outraPonta(); what one end writes the other reads. Gone with
// the object.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    // False when socat did not set the pair up; erro() says why.
    bool pronto() const { return m_pronto; }
    const QString &erro() const { return m_erro; }
    QString ponta() const { return m_pasta.filePath(QStringLiteral("a")); }
    QString outraPonta() const { return m_pasta.filePath(QStringLiteral("b")); }

private:
    QTemporaryDir m_pasta;
    QProcess m_socat;
    bool m_pronto = false;
    QString m_erro;
};
