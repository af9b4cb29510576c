#include "station/form/colunas_grade.h"

#include "station/log/grade_producao.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>

namespace {

// What the refusal reason keeps in view at least: its error code and the
// first words of its text.
constexpr int mensagemMinima = 220;
constexpr int descricaoMinima = 110;

// The width a column needs to show its whole title, as the header's style
// draws it; in bold, as the header draws the titles while rows are selected.
int larguraTitulo(const QHeaderView &cabecalho, int coluna)
{
    QStyleOptionHeader opcao;
    opcao.initFrom(&cabecalho);
    QFont negrito = cabecalho.font();
    negrito.setBold(true);
    opcao.fontMetrics = QFontMetrics(negrito);
    opcao.orientation = Qt::Horizontal;
    opcao.section = coluna;
    opcao.text = cabecalho.model()->headerData(coluna, Qt::Horizontal).toString();
    const QSize texto = opcao.fontMetrics.size(0, opcao.text);
    return cabecalho.style()->sizeFromContents(QStyle::CT_HeaderSection, &opcao, texto, &cabecalho).width();
}

} // namespace

void AjustarColunasGrade(QTableView &grade)
{
    const QHeaderView &cabecalho = *grade.horizontalHeader();
    const auto titulo = [&](int coluna) { return larguraTitulo(cabecalho, coluna); };
    int ocupada = 0;
    for (int coluna = 0; coluna < grade.model()->columnCount(); ++coluna) {
        if (coluna == TGradeProducaoModel::colunaDescricao || coluna == TGradeProducaoModel::colunaMensagem)
            continue;
        const int largura = std::max(TGradeProducaoModel::larguraColuna(coluna), titulo(coluna));
        grade.setColumnWidth(coluna, largura);
        ocupada += largura;
    }
    const int mensagem = std::max(mensagemMinima, titulo(TGradeProducaoModel::colunaMensagem));
    const int menorDescricao = std::max(descricaoMinima, titulo(TGradeProducaoModel::colunaDescricao));
    const int maiorDescricao = std::max(menorDescricao, TGradeProducaoModel::larguraColuna(TGradeProducaoModel::colunaDescricao));
    const int descricao = std::clamp(grade.viewport()->width() - ocupada - mensagem, menorDescricao, maiorDescricao);
    grade.setColumnWidth(TGradeProducaoModel::colunaDescricao, descricao);
}

void AjustarAlturaLinhas(QTableView &grade, int primeira, int ultima)
{
    QHeaderView &linhas = *grade.verticalHeader();
    const QFontMetrics medida(grade.font());
    // The cell's text margin on each side, as the item delegate draws it.
    const int margem = grade.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grade) + 1;
    const int vertical = 6;
    const int duasLinhas = 2 * medida.lineSpacing() + vertical;
    if (linhas.defaultSectionSize() != duasLinhas) {
        linhas.setMinimumSectionSize(medida.lineSpacing());
        linhas.setDefaultSectionSize(duasLinhas);
    }
    const int largura = grade.columnWidth(TGradeProducaoModel::colunaMensagem) - 2 * margem;
    if (largura <= 0)
        return;
    const QAbstractItemModel &modelo = *grade.model();
    for (int linha = std::max(primeira, 0); linha <= ultima && linha < modelo.rowCount(); ++linha) {
        const QString motivo = modelo.index(linha, TGradeProducaoModel::colunaMensagem).data().toString();
        const int altura = medida.boundingRect(QRect(0, 0, largura, 1 << 20), Qt::TextWordWrap, motivo).height() + vertical;
        const int desejada = std::max(duasLinhas, altura);
        if (linhas.sectionSize(linha) != desejada)
            linhas.resizeSection(linha, desejada);
    }
}
