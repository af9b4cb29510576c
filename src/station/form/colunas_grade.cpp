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
