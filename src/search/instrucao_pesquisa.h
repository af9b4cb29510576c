#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Query;
}

// The statement of a search dialog as a list of lines: the caller's statement
// inside a wrapper, then two marker comments that never change the result and
// only mark where the filter line and the sort clause go. Every search and
// every title click rewrites only its own slot.
class InstrucaoPesquisa {
public:
    static const QString MarcadorFiltro;
    static const QString MarcadorOrdem;

    // Wrapper lines, caller's statement as one entry, then the two markers.
    void Montar(const QString &abertura, const QString &sql, const QString &fechamento);
    // Drops the previous filter line and puts this one right after the filter marker.
    void SubstituirFiltro(const QString &linhaFiltro);
    // Drops everything from the sort marker on, then adds the marker and this line.
    void SubstituirOrdem(const QString &linhaOrdem);
    void AdicionarLinha(const QString &linha);

    const QStringList &Linhas() const { return m_linhas; }
    // Replaces the query's statement with these lines (its parameter values stay).
    void Carregar(db::Query &query) const;

private:
    int UltimaLinhaCom(const QString &marcador) const;

    QStringList m_linhas;
};
