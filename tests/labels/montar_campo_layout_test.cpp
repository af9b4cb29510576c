#include "label_fixture.h"

#include "db/query.h"
#include "labels/erro_etiqueta.h"
#include "labels/montar_campo_layout.h"

namespace {

// One row of the shape stored layouts read: unquoted names (reported, and
// named by the layouts, in upper case), one quoted mixed-case name, and a
// column of a type that prints nothing.
const QString DataStatement = QStringLiteral(
    "select 'ABC'::varchar produto, 12.5::numeric peso, 1234.5::float8 peso_bruto, 7 quantidade, "
    "timestamp '2024-05-13 08:15:42' data_producao, 'Pé' \"Descricao\", true ativo");

class FieldExpression : public LabelTest {
protected:
    FieldExpression()
    {
        data.addLine(DataStatement);
        data.open();
    }

    // The expression run over the data statement as the engine runs it.
    QString evaluate(const QString &expression)
    {
        db::Query q;
        q.addLine(QStringLiteral("SELECT ") + expression + QStringLiteral(" FROM (") + DataStatement +
                  QStringLiteral(") D(\"PRODUTO\", \"PESO\", \"PESO_BRUTO\", \"QUANTIDADE\", \"DATA_PRODUCAO\", "
                                 "\"Descricao\", \"ATIVO\")"));
        q.open();
        return q.field(0).asString();
    }

    db::Query data;
};

struct Case {
    const char *story;
    int fixo;
    const char *tipo;
    const char *conteudo;
    const char *formato;
    const char *tamanho;
    bool elimina;
    const char *expression;
    const char *value;
};

const Case cases[] = {
    {"fixed constant padded", 1, "C", "^FO10", "", "8", false, " RPAD('^FO10', 8) AS X3", "^FO10   "},
    {"fixed constant trimmed", 1, "C", " A ", "", "8", true, " TRIM(' A ') AS X3", "A"},
    {"fixed number padded, decimal comma, widened", 1, "V", "PESO", "0D00", "8", false,
     " RPAD(TRIM(TO_CHAR(\"PESO\", '0D00', 'NLS_NUMERIC_CHARACTERS='',.''')), 8) AS X3", "12,50   "},
    {"fixed number trimmed", 1, "V", "PESO", "990D000", "8", true,
     " TRIM(TO_CHAR(\"PESO\", '990D000', 'NLS_NUMERIC_CHARACTERS='',.''')) AS X3", "12,500"},
    {"fixed date padded, RR year", 1, "V", "DATA_PRODUCAO", "DD/MM/RR", "10", false,
     " RPAD(TO_CHAR(\"DATA_PRODUCAO\" , 'DD/MM/YY'), 10) AS X3", "13/05/24  "},
    {"fixed date trimmed", 1, "V", "DATA_PRODUCAO", "HH24:MI", "10", true,
     " TRIM(TO_CHAR(\"DATA_PRODUCAO\" , 'HH24:MI')) AS X3", "08:15"},
    {"fixed text padded", 1, "V", "PRODUTO", "", "10", false, " RPAD(\"PRODUTO\", 10) AS X3", "ABC       "},
    {"fixed text trimmed", 1, "V", "PRODUTO", "", "10", true, " TRIM(\"PRODUTO\") AS X3", "ABC"},
    {"constant with a quote", 0, "C", "it's", "", "", false, "'it''s' AS X3", "it's"},
    {"constant trimmed", 0, "x", " B ", "", "", true, " TRIM(' B ') AS X3", "B"},
    {"number with groups", 0, "V", "PESO_BRUTO", "FM999G990D000", "", false,
     " TO_CHAR(\"PESO_BRUTO\", 'FM999G990D000', 'NLS_NUMERIC_CHARACTERS='',.''') AS X3", "1.234,500"},
    {"integer with a period format keeps the period", 0, "V", "QUANTIDADE", "000.0", "", true,
     " TRIM( TO_CHAR(\"QUANTIDADE\", '000.0', 'NLS_NUMERIC_CHARACTERS='',.''')) AS X3", "007.0"},
    {"date", 0, "V", "DATA_PRODUCAO", "DDMMRRRR", "", false, " TO_CHAR(\"DATA_PRODUCAO\" , 'DDMMYYYY') AS X3",
     "13052024"},
    {"date trimmed", 0, "V", "DATA_PRODUCAO", "DD/MM/YYYY", "", true,
     " TRIM( TO_CHAR(\"DATA_PRODUCAO\" , 'DD/MM/YYYY')) AS X3", "13/05/2024"},
    {"text", 0, "V", "PRODUTO", "", "", false, " \"PRODUTO\" AS X3", "ABC"},
    {"quoted mixed-case column", 0, "V", "Descricao", "", "", true, " TRIM(\"Descricao\") AS X3", "Pé"},
    {"lower-case u is a constant", 0, "u", "PRODUTO", "", "", false, "'PRODUTO' AS X3", "PRODUTO"},
};

TEST_F(FieldExpression, EachKindBuildsItsExpressionAndRunsOnTheDatabase)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.story);
        TCampoLayout campo;
        campo.ordemRegistro = 3;
        campo.fixo = c.fixo;
        campo.tipo = QString::fromUtf8(c.tipo);
        campo.conteudo = QString::fromUtf8(c.conteudo);
        campo.formato = QString::fromUtf8(c.formato);
        campo.tamanho = QString::fromUtf8(c.tamanho);
        campo.eliminaEspacoVazio = c.elimina;
        bool decoded = false;
        const QString expression = MontarCampoLayout(campo, data, decoded);
        EXPECT_EQ(expression, QString::fromUtf8(c.expression));
        EXPECT_EQ(evaluate(expression), QString::fromUtf8(c.value));
        EXPECT_FALSE(decoded);
    }
}

TEST_F(FieldExpression, DecodedTextFieldMarksTheLabelAndItsAlias)
{
    TCampoLayout campo;
    campo.ordemRegistro = 2;
    campo.tipo = QStringLiteral("U");
    campo.conteudo = QStringLiteral("PRODUTO");
    bool decoded = false;
    const QString expression = MontarCampoLayout(campo, data, decoded);
    EXPECT_EQ(expression, QStringLiteral(" \"PRODUTO\" AS X2UNICODE"));
    EXPECT_TRUE(decoded);
    EXPECT_EQ(evaluate(expression), QStringLiteral("ABC"));
}

TEST_F(FieldExpression, ColumnsOfOtherTypesPrintNothingAndUnknownNamesFail)
{
    TCampoLayout campo;
    campo.tipo = QStringLiteral("V");
    campo.conteudo = QStringLiteral("ATIVO");
    bool decoded = false;
    EXPECT_TRUE(MontarCampoLayout(campo, data, decoded).isEmpty());
    // Column names are quoted identifiers: the case must match.
    campo.conteudo = QStringLiteral("produto");
    EXPECT_THROW(MontarCampoLayout(campo, data, decoded), TErroEtiqueta);
}

TEST(OracleDateFormat, RrYearsBecomePostgresYearsOutsideQuotedText)
{
    EXPECT_EQ(FormatoDataPostgres(QStringLiteral("dd/mm/rr")), QStringLiteral("dd/mm/YY"));
    EXPECT_EQ(FormatoDataPostgres(QStringLiteral("RRRR\"RR\"RR")), QStringLiteral("YYYY\"RR\"YY"));
    EXPECT_EQ(FormatoDataPostgres(QStringLiteral("HH24:MI:SS")), QStringLiteral("HH24:MI:SS"));
}

} // namespace
