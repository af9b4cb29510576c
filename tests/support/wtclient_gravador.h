#pragma once

#include "platform/wtclient_biblioteca.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <mutex>

// A stand-in of the tag client library behind the same eleven calls, for
// tests that need no PLC: tag values live in memory, every call but the reads
// is recorded in order, and connection, item, read and write failures are
// switched on by the test. Installs itself as the station's tag client while
// alive; a recorder made inside another one's life replaces it until it
// goes. The tags are those of the demo station: ESTEIRA.PRONTO (write),
// ESTEIRA.IDENTIFICADOR and ESTEIRA.DADOS[0] to [31].
class WTClientGravador {
public:
    WTClientGravador();
    ~WTClientGravador();
    WTClientGravador(const WTClientGravador &) = delete;
    WTClientGravador &operator=(const WTClientGravador &) = delete;

    static const QString pronto;
    static const QString identificador;
    static QString dado(int i);

    // Calls in order, e.g. "AddOPCItem(ESTEIRA.PRONTO)=100",
    // "WriteOPCItem(ESTEIRA.PRONTO,1)", "DisconnectOPC(7)".
    QStringList chamadas() const;
    // The tag writes only, e.g. "ESTEIRA.PRONTO=1".
    QStringList escritas() const;
    int leituras(const QString &tag) const;
    // The tag's value as text ("" when empty).
    QString valor(const QString &tag) const;

    // The PLC's side: the text into the data tags (one character code each,
    // empty beyond its end), then the identifier raised.
    void oferecerCaixa(const QByteArray &texto);
    void definirNumero(const QString &tag, int valor);
    void definirTexto(const QString &tag, const QString &valor);

    // Failure switches.
    void definirServidorInacessivel(bool inacessivel);
    // Tags the server does not offer (AddOPCItem gives -1).
    void removerTag(const QString &tag);
    void definirFalhaLeitura(const QString &tag, bool falha);
    void definirFalhaEscrita(const QString &tag, bool falha);

private:
    friend struct WTClientGravadorChamadas;
    mutable std::mutex m_mutex;
    QStringList m_tags;
    QHash<QString, WTVariant> m_valores;
    QStringList m_chamadas;
    QHash<QString, int> m_leituras;
    QSet<QString> m_falhaLeitura, m_falhaEscrita;
    bool m_inacessivel = false;
    bool m_conectado = false;
    WTClientGravador *m_anterior = nullptr;
};
