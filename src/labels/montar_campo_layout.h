#pragma once

#include <QString>

namespace db {
class Query;
}

// One field row of a field-by-field layout (its register's order and FIXO
// included).
struct TCampoLayout {
    int ordemRegistro = 0;
    int fixo = 0;
    // "V" a column of the data statement, "U" the same holding hexadecimal
    // text, anything else (also lower case) a constant.
    QString tipo;
    // Oracle format model of numbers and dates.
    QString formato;
    // Width in fixed registers, used as written.
    QString tamanho;
    // The constant, or the column's name.
    QString conteudo;
    bool eliminaEspacoVazio = false;
};

// The select expression of one field over the data statement, whose opened
// result tells each column's type; empty for a column of a type that prints
// nothing. A column field names the data statement's column as the data
// layer reports it (unquoted names in upper case). Sets Impressaodll for a
// decoded-text field. Throws TErroEtiqueta when the column does not exist.
QString MontarCampoLayout(const TCampoLayout &campo, const db::Query &dados, bool &Impressaodll);

// An Oracle date format model as PostgreSQL's to_char reads it.
QString FormatoDataPostgres(const QString &formatoOracle);
