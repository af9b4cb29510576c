#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace db {
class Query;
}

// A column of the search's own query: the name the column list and the grid
// show (as the query reports it), the name as the server spells it, and its type.
struct ColunaPesquisa {
    QString nome;
    QString nomeServidor;
    unsigned int tipo = 0;
};

// The open query's columns, named as the caller's own statement reports them:
// the quoted identifiers a search adds must not change the names shown.
QList<ColunaPesquisa> ColunasDaConsulta(const db::Query &query, const QString &sqlChamador);

// The server's name of the column called nome (letter case ignored). A name
// that is not one of the columns is taken as a caller spells an unquoted
// name: upper case stands for the server's lower case.
QString NomeServidor(const QList<ColunaPesquisa> &colunas, const QString &nome);

// The column as a quoted identifier, inner double quotes doubled; the only way
// a column name enters a search statement.
QString IdentificadorColuna(const QString &nomeServidor);

// A statement selects its row identifier as ROWID (the original database) or
// as PostgreSQL's ctid; either is hidden from the user.
bool EhIdentificadorLinha(const QString &nome);


enum class CaixaPesquisa { Maiusculas, Minusculas, Identico };

// The fixed operator lists; the user picks from them and cannot type others.
const QStringList &OperadoresPesquisa5();
const QStringList &OperadoresPesquisa2();

// The named parameter that carries the typed value of every filter.
extern const QString ParametroPesquisa;

// The comparison part of a filter: the SQL operator and the text bound to it.
struct Comparacao {
    QString operador;
    QString valor;
};

// For an operator of the fixed lists; any other text is refused.
Comparacao Predicado(const QString &operador, const QString &valor);

// The filter line for one column and the text to bind to ParametroPesquisa.
struct FiltroPesquisa {
    QString linha;
    QString valor;
};

// A typed value the column cannot take; what() is the operator's message.
class ValorRecusado : public std::runtime_error {
public:
    ValorRecusado(const QString &valor, const QString &coluna);
};

// The server expression giving the column's value as the grid shows it
// (dates as dd/mm/yyyy, decimals without trailing zeros).
QString TextoDaGrade(const QString &identificador, unsigned int tipo);

// A typed number for a numeric comparison, a decimal comma taken as the
// point; refused with ValorRecusado when it is no number.
QString NumeroDigitado(const QString &texto, const QString &coluna);

// Refuses (ValorRecusado) a value that an exact comparison of a number cannot take.
FiltroPesquisa MontarFiltro(const ColunaPesquisa &coluna, CaixaPesquisa caixa, const QString &operador,
                            const QString &texto);
