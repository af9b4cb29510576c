#include "labels/montar_campo_layout.h"

#include "db/pg_types.h"
#include "db/query.h"
#include "labels/erro_etiqueta.h"

#include <QRegularExpression>

namespace {

enum class TTipoCampo { Constante, Numero, Data, Texto, Nenhum };

QString Literal(const QString &texto)
{
    return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString Coluna(const QString &nome)
{
    return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

TTipoCampo TipoColuna(const db::Query &dados, const QString &nome)
{
    const QStringList colunas = dados.fieldNames();
    const int indice = int(colunas.indexOf(nome));
    if (indice < 0)
        throw TErroEtiqueta(QStringLiteral("Campo '") + nome +
                            QStringLiteral("' não encontrado no SQL do Layout de Impressão."));
    const unsigned int tipo = dados.field(indice).typeOid();
    if (db::pg::isNumber(tipo))
        return TTipoCampo::Numero;
    if (tipo == db::pg::TimestampOid || tipo == db::pg::TimestamptzOid || tipo == db::pg::DateOid)
        return TTipoCampo::Data;
    if (tipo == db::pg::TextOid || tipo == db::pg::VarcharOid || tipo == db::pg::BpcharOid ||
        tipo == db::pg::NameOid || tipo == db::pg::CharOid)
        return TTipoCampo::Texto;
    return TTipoCampo::Nenhum;
}

} // namespace

QString FormatoDataPostgres(const QString &formatoOracle)
{
    // Text between double quotes is copied as it stands; outside it, the
    // two-digit and four-digit "RR" years are PostgreSQL's YY and YYYY.
    static const QRegularExpression rrrr(QStringLiteral("RRRR"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rr(QStringLiteral("RR"), QRegularExpression::CaseInsensitiveOption);
    QStringList partes = formatoOracle.split(QLatin1Char('"'));
    for (int i = 0; i < partes.size(); i += 2)
        partes[i].replace(rrrr, QStringLiteral("YYYY")).replace(rr, QStringLiteral("YY"));
    return partes.join(QLatin1Char('"'));
}

QString MontarCampoLayout(const TCampoLayout &campo, const db::Query &dados, bool &Impressaodll)
{
    QString s;
    if (campo.tipo == QLatin1String("U")) {
        s = QStringLiteral("UNICODE");
        Impressaodll = true;
    }
    const QString alias = QStringLiteral(" AS X") + QString::number(campo.ordemRegistro) + s;
    const bool coluna = campo.tipo == QLatin1String("V") || campo.tipo == QLatin1String("U");
    const TTipoCampo tipo = coluna ? TipoColuna(dados, campo.conteudo) : TTipoCampo::Constante;
    const bool fixo = campo.fixo == 1;
    const bool e = campo.eliminaEspacoVazio;
    const QString &w = campo.tamanho;
    const QString c = coluna ? Coluna(campo.conteudo) : Literal(campo.conteudo);
    // Numbers with a decimal comma and a group point.
    const QString numero = QStringLiteral("TO_CHAR(") + c + QStringLiteral(", ") + Literal(campo.formato) +
                           QStringLiteral(", 'NLS_NUMERIC_CHARACTERS='',.''')");
    const QString data =
        QStringLiteral("TO_CHAR(") + c + QStringLiteral(" , ") + Literal(FormatoDataPostgres(campo.formato)) +
        QLatin1Char(')');

    switch (tipo) {
    case TTipoCampo::Constante:
        if (e)
            return QStringLiteral(" TRIM(") + c + QLatin1Char(')') + alias;
        if (fixo)
            return QStringLiteral(" RPAD(") + c + QStringLiteral(", ") + w + QLatin1Char(')') + alias;
        return c + alias;
    case TTipoCampo::Numero:
        if (fixo)
            return e ? QStringLiteral(" TRIM(") + numero + QLatin1Char(')') + alias
                     : QStringLiteral(" RPAD(TRIM(") + numero + QStringLiteral("), ") + w + QLatin1Char(')') + alias;
        return e ? QStringLiteral(" TRIM( ") + numero + QLatin1Char(')') + alias : QLatin1Char(' ') + numero + alias;
    case TTipoCampo::Data:
        if (fixo)
            return e ? QStringLiteral(" TRIM(") + data + QLatin1Char(')') + alias
                     : QStringLiteral(" RPAD(") + data + QStringLiteral(", ") + w + QLatin1Char(')') + alias;
        return e ? QStringLiteral(" TRIM( ") + data + QLatin1Char(')') + alias : QLatin1Char(' ') + data + alias;
    case TTipoCampo::Texto:
        if (e)
            return QStringLiteral(" TRIM(") + c + QLatin1Char(')') + alias;
        if (fixo)
            return QStringLiteral(" RPAD(") + c + QStringLiteral(", ") + w + QLatin1Char(')') + alias;
        return QLatin1Char(' ') + c + alias;
    case TTipoCampo::Nenhum:
        break;
    }
    return QString();
}
