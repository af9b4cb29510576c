/*
 * Sorts a query by rewriting the text of its statement. InstrucaoOrdenada cuts the text at its
 * first "where" and the "order by" after it and joins the parts with a new sort clause;
 * OrdenarPorTitulo puts the result in the query, with the old text at hand in case opening fails.
 */
#include "search/ordenacao_grade.h"

#include "db/database_error.h"
#include "db/query.h"
#include "platform/operator_dialogs.h"
#include "search/cursor_ocupado.h"

namespace {

// Removes one line break at most, LF or CRLF; the LF has to go first for the CR to be at the end.
QString SemQuebraFinal(QString texto)
{
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    if (texto.endsWith(QLatin1Char('\r')))
        texto.chop(1);
    return texto;
}

// Replaces the statement and gives back the kept parameter values it still names.
void Substituir(db::Query &query, const QString &sql, const QList<db::Param> &parametros)
{
    query.clearSql();
    query.addLine(sql);
    const QStringList nomes = db::scanPlaceholders(sql).names;
    for (const db::Param &parametro : parametros) {
        if (nomes.contains(parametro.name(), Qt::CaseInsensitive))
            query.paramByName(parametro.name()) = parametro;
    }
}

} // namespace

QString InstrucaoOrdenada(const QString &sql, const QString &campoEntreAspas)
{
    const QString minusculo = sql.toLower();
    const qsizetype onde = minusculo.indexOf(QLatin1String("where"));
    // The search starts at the "where", or at 0 when there is none and onde is -1.
    const qsizetype ordem = minusculo.indexOf(QLatin1String("order by"), qMax<qsizetype>(onde, 0));

    QString inicio = sql;
    if (onde >= 0)
        inicio = sql.left(onde);
    else if (ordem >= 0)
        inicio = sql.left(ordem);
    QString condicao;
    if (onde >= 0) {
        const qsizetype depois = onde + qsizetype(sizeof("where ") - 1);
        condicao = ordem >= 0 ? sql.mid(depois, ordem - depois) : SemQuebraFinal(sql.mid(depois));
    }
    const QString clausula = ordem >= 0 ? SemQuebraFinal(sql.mid(ordem + qsizetype(sizeof("order by ") - 1))) : QString();

    QString nova = inicio;
    if (onde >= 0)
        nova += QStringLiteral(" where ") + condicao.trimmed();
    const QString crescente = QStringLiteral(" ASC /* ORDER ASC */");
    // The statement itself remembers the direction. A first click on "nome" writes order by "nome"
    // ASC with its comment; the second finds that exact text and writes DESC; the third no longer
    // finds it and writes ASC again.
    const bool decrescente = sql.contains(QStringLiteral(" order by ") + campoEntreAspas + crescente);
    if (clausula != campoEntreAspas)
        nova += QStringLiteral(" order by ") + campoEntreAspas +
                (decrescente ? QStringLiteral(" DESC /* ORDER DESC */") : crescente);
    return nova;
}

void OrdenarPorTitulo(db::Query &query, const QString &campoEntreAspas)
{
    CursorOcupado cursor;
    const QString anterior = query.sqlText();
    // Copied before the statement is replaced, because Substituir sets them again by name, for the
    // new text and, on failure, for the old one.
    QList<db::Param> parametros;
    for (const QString &nome : query.paramNames())
        parametros.append(query.paramByName(nome));
    Substituir(query, InstrucaoOrdenada(anterior, campoEntreAspas), parametros);
    try {
        query.open();
    } catch (const db::DatabaseError &) {
        platform::messageBox(QMessageBox::Critical, QStringLiteral("Erro"), QStringLiteral("Erro no filtro!"));
        Substituir(query, anterior, parametros);
        // An error here is not caught and goes on to the caller.
        query.open();
    }
}
