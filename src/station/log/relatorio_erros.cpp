#include "station/log/relatorio_erros.h"

#include "db/query.h"
#include "forms/report/report.h"
#include "host/texto_controle.h"

#include <QPageSize>
#include <QRegularExpression>

namespace {

struct ErroListado {
    const char *codigo;
    const char *descricao;
    const char *label1;
    const char *label2;
};

const char *const pesoOk1 = "CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g";
const char *const pesoOk2 = "CCCCCCCCCSSSSSSSSSSTPP%12345g";

const ErroListado erros[] = {
    {"ERROR_0001", "Não leitura de pré-etiqueta na balança", "CB1_Balanza = 0000000000000000000000 Peso = 12345g", "0000000000000000000000%12345g"},
    {"ERROR_0002", "Não leitura de peso na balança", "CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 00000g", "CCCCCCCCCSSSSSSSSSSTPP%00000g"},
    {"ERROR_0003", "Peso fora do range ou diferente com o primário", pesoOk1, pesoOk2},
    {"ERROR_0004", "Código não gerado no encaixotamento (Caixa não existe)", pesoOk1, pesoOk2},
    {"ERROR_0005", "Código com etiqueta de caixa gerada (Caixa já utilizada)", pesoOk1, pesoOk2},
    {"ERROR_0006", "Código sem ordem de produção", pesoOk1, "CCCCCCCCCSSSSSSSSSSTPP"},
    {"ERROR_0007", "Peso médio não coincide com pesagem", pesoOk1, pesoOk2},
    {"ERROR_0008", "Peso abaixo do permitido", pesoOk1, pesoOk2},
    {"ERROR_0009", "Peso acima do permitido", pesoOk1, pesoOk2},
    {"ERROR_0010", "ERROR_0010: Não leitura de quantidade de peças", pesoOk1, "CCCCCCCCCSSSSSSSSSST00%12345g"},
    {"ERROR_0011", "Quantidade de peças abaixo do permitido", "", ""},
    {"ERROR_0012", "Quantidade de peças acima do permitido", "", ""},
    {"ERROR_0013", "Quantidade de OP acima do permitido", "", ""},
    {"ERROR_0014", "Linha de produção não está ativa ou não pertence a linha automática", "", ""},
    {"ERROR_0015", "Utilização de peso padrão fora do limite mínimo e máximo permitidos", "", ""},
    {"ERROR_0016", "Item já concluído!", "", ""},
    {"ERROR_0017", "Quantidade de peça informada ultrapassou a quantidade restante possível em relação a matéria prima que entrou na produção!", "", ""},
    {"ERROR_0018", "Coleta de amostra não realizada!", "", ""},
    {"ERROR_0019", "Layout de etiqueta com diferença no tamanho de caracteres permitidos.", "", ""},
    {"ERROR_0020", "Caixa selecionada para Coleta de Amostra.", "", ""},
    {"ERROR_0021", "O.P já atingiu a quantidade de peso programada para este produto.", "", ""},
    {"ERROR_0022", "Falta pesar o restante da O.P", "", ""},
    {"ERROR_9992", "Erro na impressão da etiqueta testeira", "", ""},
    {"ERROR_9993", "Erro ao montar estrutura de leitura: Quantidade de tag's divergente", "", ""},
    {"ERROR_9994", "Erro ao buscar nomes da tag's na tabela de parâmetros", "", ""},
    {"ERROR_9995", "Tag referente ao servidor divergente ou não parametrizada", "", ""},
    {"ERROR_9996", "Tag referente ao identificador de leitura divergente ou não parametrizada", "", ""},
    {"ERROR_9997", "Tag referente aos dados da balança divergente ou não parametrizada", "", ""},
    {"ERROR_9998", "Tag referente a confirmação de leitura divergente ou não parametrizada", "", ""},
    {"ERROR_9999", "Erro geral", "", ""},
};

// The sample's words (the reader tag and the weight) in the operator's
// language; the sample code itself stays.
QString amostraNoIdioma(const QString &amostra)
{
    static const QRegularExpression partes(QStringLiteral("^CB1_Balanza = (\\S+) Peso = (\\S+)$"));
    const QRegularExpressionMatch encontrada = partes.match(amostra);
    if (!encontrada.hasMatch())
        return amostra;
    return TextoControle(QStringLiteral("CB1_Balanza")) + QStringLiteral(" = ") + encontrada.captured(1) + QLatin1Char(' ') +
           TextoControle(QStringLiteral("Peso")) + QStringLiteral(" = ") + encontrada.captured(2);
}

} // namespace

// The descriptions and samples are shown as they are bound, so they are
// bound in the operator's language.
void prepararQ_ListError(db::Query &query)
{
    // A fixed list built from dual, one bound row per code, in table order.
    query.clearSql();
    int n = 0;
    for (const ErroListado &erro : erros) {
        Q_UNUSED(erro);
        query.addLine(QStringLiteral("%1select :c%2 CODIGO, :d%2 DESCRICAO, :a%2 LABEL1, :b%2 LABEL2, %2 ORDEM from dual")
                          .arg(n == 0 ? QString() : QStringLiteral("union all "))
                          .arg(n));
        ++n;
    }
    query.addLine(QStringLiteral("order by ORDEM"));
    n = 0;
    for (const ErroListado &erro : erros) {
        query.paramByName(QStringLiteral("c%1").arg(n)).setAsString(QString::fromUtf8(erro.codigo));
        query.paramByName(QStringLiteral("d%1").arg(n)).setAsString(TextoControle(QString::fromUtf8(erro.descricao)));
        query.paramByName(QStringLiteral("a%1").arg(n)).setAsString(amostraNoIdioma(QString::fromUtf8(erro.label1)));
        query.paramByName(QStringLiteral("b%1").arg(n)).setAsString(QString::fromUtf8(erro.label2));
        ++n;
    }
}

report::Report relatorioTabelaErros(db::Query &Q_ListError, const QImage &logotipo)
{
    using namespace report;
    Report r;
    r.title = QStringLiteral("Tabela de Erros do PLC / ERP");
    r.pageSize = QPageSize(QPageSize::Letter);
    r.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r.data = &Q_ListError;
    const double largura = 215.9 - 2 * 6.35;

    r.header.height = 30;
    if (!logotipo.isNull())
        r.header.elements.append(image(QRectF(0, 0, 40, 18), logotipo));
    r.header.elements.append(text(QRectF(45, 2, largura - 45, 10), r.title, font(14, true), Qt::AlignRight | Qt::AlignVCenter));
    r.header.elements.append(line(QRectF(0, 20, largura, 0)));
    r.header.elements.append(text(QRectF(30, 21, 95, 7), QStringLiteral("Descrição do Erro"), font(9, true)));
    r.header.elements.append(text(QRectF(125, 21, largura - 125, 7), QStringLiteral("Código DataMatrix"), font(9, true), Qt::AlignCenter));
    r.header.elements.append(line(QRectF(0, 29, largura, 0)));

    r.detail.height = 12;
    r.detail.elements.append(frame(QRectF(0, 0, 30, 12), true));
    r.detail.elements.append(frame(QRectF(30, 0, 95, 12), true));
    r.detail.elements.append(frame(QRectF(125, 0, largura - 125, 12), true));
    r.detail.elements.append(field(QRectF(1, 0, 28, 12), QStringLiteral("CODIGO"), font(8), Qt::AlignCenter));
    r.detail.elements.append(wrappedField(QRectF(31, 1, 93, 10), QStringLiteral("DESCRICAO"), font(8)));
    r.detail.elements.append(field(QRectF(126, 1, largura - 127, 5), QStringLiteral("LABEL1"), font(7), Qt::AlignCenter));
    r.detail.elements.append(field(QRectF(126, 6, largura - 127, 5), QStringLiteral("LABEL2"), font(7), Qt::AlignCenter));

    r.footer.height = 8;
    r.footer.elements.append(systemText(QRectF(0, 1, 50, 6), Content::PageOfTotal, font(7)));
    r.footer.elements.append(systemText(QRectF(55, 1, 60, 6), Content::PrintDateTime, font(7), Qt::AlignCenter));
    r.footer.elements.append(text(QRectF(120, 1, largura - 120, 6), QStringLiteral("Vandrelo - Sistemas Coperativos"), font(7),
                                  Qt::AlignRight | Qt::AlignVCenter));
    return r;
}
