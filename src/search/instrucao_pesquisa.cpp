/*
 * Edits a search statement line by line, so that a new filter or sort leaves the caller's text
 * alone. Montar has to run first, since both replacements look for its markers and throw when one
 * is absent; Carregar then hands the lines to the query.
 */
#include "search/instrucao_pesquisa.h"

#include "db/database_error.h"
#include "db/query.h"

const QString InstrucaoPesquisa::MarcadorFiltro = QStringLiteral("/* Clausula WHERE */");
const QString InstrucaoPesquisa::MarcadorOrdem = QStringLiteral("/* Clausula ORDER BY */");

void InstrucaoPesquisa::Montar(const QString &abertura, const QString &sql, const QString &fechamento)
{
    m_linhas = {abertura, sql, fechamento, MarcadorFiltro, MarcadorOrdem};
}

// Searches from the end, so marker text inside the caller's statement is not taken for the slot.
int InstrucaoPesquisa::UltimaLinhaCom(const QString &marcador) const
{
    for (int i = int(m_linhas.size()) - 1; i >= 0; --i) {
        if (m_linhas[i].contains(marcador))
            return i;
    }
    throw db::DatabaseError(QStringLiteral("Marcador \"%1\" ausente da instrução de pesquisa.").arg(marcador));
}

void InstrucaoPesquisa::SubstituirFiltro(const QString &linhaFiltro)
{
    const int filtro = UltimaLinhaCom(MarcadorFiltro);
    const int ordem = UltimaLinhaCom(MarcadorOrdem);
    // After Montar the markers are at 3 and 4, so one line goes; after a first filter they are at
    // 3 and 5, so the marker and the old filter go.
    m_linhas.remove(filtro, ordem - filtro);
    m_linhas.insert(filtro, MarcadorFiltro);
    m_linhas.insert(filtro + 1, linhaFiltro);
}

void InstrucaoPesquisa::SubstituirOrdem(const QString &linhaOrdem)
{
    const int ordem = UltimaLinhaCom(MarcadorOrdem);
    m_linhas.remove(ordem, m_linhas.size() - ordem);
    m_linhas.append(MarcadorOrdem);
    m_linhas.append(linhaOrdem);
}

// The line lands after the sort marker, so the next SubstituirOrdem drops it.
void InstrucaoPesquisa::AdicionarLinha(const QString &linha)
{
    m_linhas.append(linha);
}

void InstrucaoPesquisa::Carregar(db::Query &query) const
{
    query.clearSql();
    for (const QString &linha : m_linhas)
        query.addLine(linha);
}
