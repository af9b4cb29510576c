#include "search/filtro_pesquisa.h"

#include "db/database_error.h"
#include "db/pg_types.h"
#include "db/placeholder_scanner.h"
#include "db/query.h"

const QString ParametroPesquisa = QStringLiteral("VALOR_PESQUISA");

namespace {

bool EhComparacaoLike(const QString &operador)
{
    return operador == QLatin1String("LIKE");
}

} // namespace

QString CaixaAscii(QString texto, bool maiusculas)
{
    for (QChar &c : texto) {
        if (c.unicode() < 128)
            c = maiusculas ? c.toUpper() : c.toLower();
    }
    return texto;
}

QList<ColunaPesquisa> ColunasDaConsulta(const db::Query &query, const QString &sqlChamador)
{
    const QSet<QString> mantidos = db::scanPlaceholders(sqlChamador).quotedIdentifiers;
    QList<ColunaPesquisa> colunas;
    for (int c = 0; c < query.fieldCount(); ++c) {
        const QString servidor = query.serverFieldName(c);
        colunas.append({mantidos.contains(servidor) ? servidor : servidor.toUpper(), servidor, query.field(c).typeOid()});
    }
    return colunas;
}

QString NomeServidor(const QList<ColunaPesquisa> &colunas, const QString &nome)
{
    const QString procurado = nome.trimmed();
    for (const ColunaPesquisa &coluna : colunas) {
        if (coluna.nome.compare(procurado, Qt::CaseInsensitive) == 0)
            return coluna.nomeServidor;
    }
    return procurado == procurado.toUpper() ? procurado.toLower() : procurado;
}

QString IdentificadorColuna(const QString &nomeServidor)
{
    return QLatin1Char('"') + QString(nomeServidor).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

bool EhIdentificadorLinha(const QString &nome)
{
    const QString maiusculo = nome.toUpper();
    return maiusculo == QLatin1String("ROWID") || maiusculo == QLatin1String("CTID");
}

const QStringList &OperadoresPesquisa5()
{
    static const QStringList operadores = {
        QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
        QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
        QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
    return operadores;
}

const QStringList &OperadoresPesquisa2()
{
    static const QStringList operadores = {
        QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
        QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
        QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
    return operadores;
}

Comparacao Predicado(const QString &operador, const QString &valor)
{
    const QString aparado = valor.trimmed();
    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE"), QLatin1Char('%') + aparado + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE"), aparado + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE"), QLatin1Char('%') + aparado};
    static const QStringList comparacoes = {QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                                            QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    if (comparacoes.contains(operador))
        return {operador, aparado};
    throw db::DatabaseError(QStringLiteral("Operador de pesquisa \"%1\" desconhecido.").arg(operador));
}

FiltroPesquisa MontarFiltro(const ColunaPesquisa &coluna, CaixaPesquisa caixa, const QString &operador,
                            const QString &texto)
{
    // The column is compared as text, as the original database converted any
    // column for UPPER, LOWER and LIKE; only an exact comparison of a number
    // stays numeric, the typed text converted by the server.
    const QString identificador = IdentificadorColuna(coluna.nomeServidor);
    const QString comoTexto = identificador + QStringLiteral("::text");
    QString expressao;
    QString valor = texto;
    switch (caixa) {
    case CaixaPesquisa::Maiusculas:
        expressao = QStringLiteral("UPPER(%1)").arg(comoTexto);
        valor = CaixaAscii(texto, true);
        break;
    case CaixaPesquisa::Minusculas:
        expressao = QStringLiteral("LOWER(%1)").arg(comoTexto);
        valor = CaixaAscii(texto, false);
        break;
    case CaixaPesquisa::Identico:
        expressao = comoTexto;
        break;
    }
    const Comparacao comparacao = Predicado(operador, valor);
    QString parametro = QLatin1Char(':') + ParametroPesquisa;
    if (caixa == CaixaPesquisa::Identico && !EhComparacaoLike(comparacao.operador) && db::pg::isNumber(coluna.tipo)) {
        expressao = identificador;
        parametro = QStringLiteral("CAST(%1 AS numeric)").arg(parametro);
    }
    return {QStringLiteral("WHERE %1 %2 %3").arg(expressao, comparacao.operador, parametro), comparacao.valor};
}
