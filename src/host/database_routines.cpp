/*
 * Small database lookups and updates, plus two helpers that work without a database, NomeEstacao()
 * and HexParaTexto(). Each database routine builds its own local Query, binds its values and then
 * opens or executes it, so no state is shared between calls on this side. What does carry over
 * lives in the server's tables, as with the rows handled by LimpaClausulaIn() and
 * GravaClausulaIn().
 */
#include "host/database_routines.h"

#include "db/database_error.h"
#include "db/query.h"

#include <QSysInfo>

namespace {

// Upper case of ASCII letters only, as the original routine did.
QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return out;
}

// Binds a value with the type it carries, so the server compares and stores
// it as the original database converted the text.
void bindByType(db::Param &param, const QVariant &value)
{
    // The numeric types listed here all travel as double, and a plain date becomes midnight of
    // that day.
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
        param.setAsFloat(value.toDouble());
        break;
    case QMetaType::QDate:
        param.setAsDateTime(QDateTime(value.toDate(), QTime(0, 0)));
        break;
    case QMetaType::QDateTime:
        param.setAsDateTime(value.toDateTime());
        break;
    default:
        // An invalid value or a null text ends up here and is sent as a null of type text, not as
        // an empty string.
        if (value.isNull())
            param.clear(db::ParamType::Text);
        else
            param.setAsString(value.toString());
    }
}

} // namespace

QString NomeEmpresa(double empresa)
{
    // Zero and negative numbers stand for all companies and are answered without a query.
    if (empresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query query;
    query.addLine(QStringLiteral("select RAZAO_SOCIAL NOME from TALVO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    query.open();
    return query.fieldByName(QStringLiteral("NOME")).asString().toUpper();
}

// An error, a missing row, an empty column and data that is no readable picture all give a null
// image. The report painter skips null images, so a report prints without its logo instead of
// failing.
QImage LogotipoEmpresa()
{
    try {
        db::Query query;
        query.addLine(QStringLiteral("SELECT LOGOTIPO FROM TALVO_FIS.EMPRESA"));
        query.addLine(QStringLiteral(" WHERE CODIGO_EMPRESA = PKG_TALVO.GET_EMPRESA()"));
        query.open();
        if (query.isEmpty() || query.fieldByName(QStringLiteral("LOGOTIPO")).isNull())
            return QImage();
        return QImage::fromData(query.fieldByName(QStringLiteral("LOGOTIPO")).asBytes());
    } catch (...) {
        return QImage();
    }
}

// The alias is quoted because USER is a reserved word in PostgreSQL.
QString UsuarioAtual()
{
    db::Query query;
    // session_user is the login; PostgreSQL's user follows the application role.
    query.addLine(QStringLiteral("select session_user \"USER\" from dual"));
    query.open();
    return query.fieldByName(QStringLiteral("USER")).asString();
}

// Asks the same server function as LogotipoEmpresa(), so the number and the logo follow the same
// setting.
int EmpresaAtual()
{
    db::Query query;
    query.addLine(QStringLiteral("select PKG_TALVO.Get_Empresa() EMPRESA from dual"));
    query.open();
    return int(query.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

// Table, columns and condition become part of the statement as written; only valorChave is bound.
// The result is taken by position, so campoRetorno may also be an expression. An invalid QVariant
// means that no row matched, and if several match, the first one returned counts.
QVariant BuscaValor(const QString &tabela, const QString &campoRetorno, const QString &campoChave,
                    const QVariant &valorChave, const QString &condicao)
{
    db::Query query(QStringLiteral("data_base"));
    query.addLine(QStringLiteral("SELECT ") + campoRetorno + QStringLiteral(" FROM ") + tabela +
                  QStringLiteral(" WHERE ") + campoChave + QStringLiteral(" = :1"));
    // The parentheses keep an OR inside the condition: "A = 1 OR B = 2" still applies only to rows
    // with the wanted key.
    if (!condicao.isEmpty())
        query.addLine(QStringLiteral("AND (") + condicao + QStringLiteral(")"));
    bindByType(query.paramByName(QStringLiteral("1")), valorChave);
    query.open();
    if (query.isEmpty())
        return QVariant();
    return query.field(0).asVariant();
}

// The value is fetched by the name campo, so this must be a plain column name, not an expression
// as in BuscaValor(). An empty table gives an invalid QVariant.
QVariant ValorConfiguracao(const QString &campo)
{
    db::Query query(QStringLiteral("data_base"));
    query.addLine(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM TALVO.CONFIG_TALVO"));
    query.open();
    if (query.isEmpty())
        return QVariant();
    return query.fieldByName(campo).asVariant();
}

// Each successful call uses up a number: PostgreSQL does not take nextval back on a rollback, so
// gaps in the numbering are normal. A failure that arrives as std::exception leaves here as a
// DatabaseError with the sequence's name.
double ProximoSequencial(const QString &sequencia)
{
    const QString nome = sequencia.trimmed();
    try {
        db::Query query;
        // The name is bound, so it can only ever name a sequence.
        query.addLine(QStringLiteral("SELECT nextval(:sequencia) SEQUENCIAL FROM DUAL"));
        query.paramByName(QStringLiteral("sequencia")).setAsString(nome);
        query.open();
        return query.fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const std::exception &) {
        throw db::DatabaseError(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
    }
}

QDateTime DataHoraServidor()
{
    db::Query query;
    query.addLine(QStringLiteral("SELECT SYSDATE() \"Data\" FROM DUAL"));
    query.open();
    return query.fieldByName(QStringLiteral("Data")).asDateTime();
}

// Removes the values stored under chave. GravaClausulaIn() only adds rows, so a key that is used
// again needs this call first, or the old values stay in the list.
void LimpaClausulaIn(int chave)
{
    db::Query query;
    query.addLine(QStringLiteral("DELETE FROM TALVO.CLAUSULA_IN WHERE CHAVE = :Chave"));
    query.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    query.execSql();
}

void GravaClausulaIn(int chave, const QVariant &valor)
{
    QString coluna;
    // The value's type picks the one column that is filled besides the key: 5 goes to NUMERO, a
    // date to DATA, "abc" to CARACTER. Null and the types without a case, such as LongLong, throw
    // before a statement is built.
    switch (valor.isNull() ? QMetaType::UnknownType : valor.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        coluna = QStringLiteral("NUMERO ) ");
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        coluna = QStringLiteral("DATA )");
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        coluna = QStringLiteral("CARACTER ) ");
        break;
    default:
        throw db::DatabaseError(QStringLiteral("Tipo de dado inválido!"));
    }
    db::Query query;
    query.addLine(QStringLiteral("INSERT INTO TALVO.CLAUSULA_IN ( CHAVE , "));
    query.addLine(coluna);
    query.addLine(QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    query.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    bindByType(query.paramByName(QStringLiteral("DADOS")), valor);
    query.execSql();
}

// Prefers the ClientName environment variable and falls back to this machine's host name when that
// is blank, one of the two fixed words, shorter than four characters or holds a "?" or character
// 0xFF. So "PC1" is refused and "Caixa-07" becomes "CAIXA-07". Accented letters keep their case.
QString NomeEstacao()
{
    const QString cliente = QString::fromLocal8Bit(qgetenv("ClientName"));
    const QString aparado = cliente.trimmed();
    QString nome = cliente;
    if (aparado.isEmpty() || aparado == QLatin1String("Console") || aparado == QLatin1String("MS Sans Serif") ||
        aparado.size() < 4 || cliente.contains(QLatin1Char('?')) || cliente.contains(QChar(0xFF)))
        nome = QSysInfo::machineHostName();
    return asciiUpper(nome);
}

void SetarDataUtilizacaoLayout(const QString &databaseName, double idLayoutExp)
{
    // The select is there for what the server function does; its result is not read.
    db::Query query(databaseName);
    query.addLine(QStringLiteral(" select "));
    query.addLine(QStringLiteral("   pkg_layout_exp.setar_data_utilizacao(:id_layout_exp) "));
    query.addLine(QStringLiteral(" ; "));
    query.paramByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(idLayoutExp);
    query.execSql();
}

// Hands over the marked session rows once: they are read in n_value order and then deleted, so a
// second call finds only rows added since. A row named "*BDE*LANG" with value "PT" becomes the
// line "LANG=PT". Every line ends with a line feed, and no rows give an empty string.
QString LerParametrosSessao()
{
    db::Query query(QStringLiteral("data_base"));
    query.addLine(QStringLiteral("select * from talvo.talvo_session where name like '*BDE*%' order by n_value"));
    query.open();
    QStringList linhas;
    for (; !query.eof(); query.next()) {
        linhas.append(query.fieldByName(QStringLiteral("NAME")).asString().remove(QStringLiteral("*BDE*")) +
                      QLatin1Char('=') + query.fieldByName(QStringLiteral("C_VALUE")).asString());
    }
    // Deleting comes after the loop, so an exception while reading leaves the rows in place.
    db::Query remove(QStringLiteral("data_base"));
    remove.addLine(QStringLiteral("delete from talvo.talvo_session where name like '*BDE*%'"));
    remove.execSql();
    return linhas.isEmpty() ? QString() : linhas.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Reads hex digits as bytes and joins each two bytes into a UTF-16 unit, low byte first:
// "41004200" gives 41 00 42 00 and so "AB". Conversion stops at the first pair that is not hex,
// keeping what came before. A single digit or byte left at the end is dropped.
QString HexParaTexto(const QByteArray &hex)
{
    QByteArray bytes;
    const qsizetype count = hex.size() / 2;
    for (qsizetype i = 0; i < count; ++i) {
        bool ok = false;
        const int value = hex.mid(2 * i, 2).toInt(&ok, 16);
        // toInt() alone is not enough, as it also accepts a sign or a blank: "+5" would pass as 5.
        if (!ok || !isxdigit(uchar(hex[2 * i])) || !isxdigit(uchar(hex[2 * i + 1])))
            break;
        bytes.append(char(value));
    }
    const qsizetype units = bytes.size() / 2;
    QString text;
    for (qsizetype i = 0; i < units; ++i)
        text.append(QChar(ushort(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8))));
    return text;
}
