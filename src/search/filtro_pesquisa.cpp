#include "search/filtro_pesquisa.h"

#include "db/database_error.h"
#include "db/pg_types.h"
#include "db/placeholder_scanner.h"
#include "db/query.h"
#include "platform/control_text.h"

#include <QLocale>

const QString ParametroPesquisa = QStringLiteral("VALOR_PESQUISA");

namespace {

bool EhComparacaoLike(const QString &operador)
{
    return operador == QLatin1String("LIKE");
}

} // namespace

ValorRecusado::ValorRecusado(const QString &valor, const QString &coluna)
    : std::runtime_error(
          platform::controlText(QStringLiteral("O valor \"%1\" não é válido para a coluna %2."))
              .arg(valor.trimmed(), coluna)
              .toStdString())
{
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

QString TextoDaGrade(const QString &identificador, unsigned int tipo)
{
    using namespace db::pg;
    if (tipo == DateOid)
        return QStringLiteral("to_char(%1, 'DD/MM/YYYY')").arg(identificador);
    if (tipo == TimestampOid || tipo == TimestamptzOid)
        return QStringLiteral("CASE WHEN CAST(%1 AS time) = TIME '00:00' THEN to_char(%1, 'DD/MM/YYYY') "
                              "ELSE to_char(%1, 'DD/MM/YYYY HH24:MI:SS') END")
            .arg(identificador);
    // The grid shows a decimal as the shortest text of its double: 1.50 as 1.5.
    if (tipo == NumericOid)
        return QStringLiteral("CAST(CAST(%1 AS float8) AS text)").arg(identificador);
    return identificador + QStringLiteral("::text");
}

QString NumeroDigitado(const QString &texto, const QString &coluna)
{
    QString numero = texto.trimmed();
    numero.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    QLocale::c().toDouble(numero, &ok);
    if (!ok || numero.contains(QLatin1Char('e'), Qt::CaseInsensitive) || numero.contains(QLatin1String("inf"), Qt::CaseInsensitive))
        throw ValorRecusado(texto, coluna);
    return numero;
}

FiltroPesquisa MontarFiltro(const ColunaPesquisa &coluna, CaixaPesquisa caixa, const QString &operador,
                            const QString &texto)
{
    // The column is compared in the text the grid shows for it, so what the
    // operator sees is what a search finds; only an exact comparison of a
    // number stays numeric. The case option folds both sides with the same
    // server function, accented letters included.
    const QString identificador = IdentificadorColuna(coluna.nomeServidor);
    const QString comoTexto = TextoDaGrade(identificador, coluna.tipo);
    const QString parametro = QLatin1Char(':') + ParametroPesquisa;
    QString expressao;
    QString valor;
    switch (caixa) {
    case CaixaPesquisa::Maiusculas:
        expressao = QStringLiteral("UPPER(%1)").arg(comoTexto);
        valor = QStringLiteral("UPPER(CAST(%1 AS text))").arg(parametro);
        break;
    case CaixaPesquisa::Minusculas:
        expressao = QStringLiteral("LOWER(%1)").arg(comoTexto);
        valor = QStringLiteral("LOWER(CAST(%1 AS text))").arg(parametro);
        break;
    case CaixaPesquisa::Identico:
        expressao = comoTexto;
        valor = parametro;
        break;
    }
    Comparacao comparacao = Predicado(operador, texto);
    if (EhComparacaoLike(comparacao.operador)) {
        // No escape character: a typed backslash is an ordinary character.
        valor += QStringLiteral(" ESCAPE ''");
    } else if (caixa == CaixaPesquisa::Identico && db::pg::isNumber(coluna.tipo)) {
        expressao = identificador;
        valor = QStringLiteral("CAST(%1 AS numeric)").arg(parametro);
        comparacao.valor = NumeroDigitado(comparacao.valor, coluna.nome);
    }
    return {QStringLiteral("WHERE %1 %2 %3").arg(expressao, comparacao.operador, valor), comparacao.valor};
}
