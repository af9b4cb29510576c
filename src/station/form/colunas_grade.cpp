#include "station/form/colunas_grade.h"

#include "station/log/grade_producao.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace {

// What the refusal reason keeps in view at least: its error code and the
// first words of its text.
constexpr int mensagemMinima = 220;
constexpr int descricaoMinima = 110;

} // namespace

void AjustarColunasGrade(QTableView &grade)
{
    const QHeaderView &cabecalho = *grade.horizontalHeader();
    const auto titulo = [&](int coluna) { return cabecalho.sectionSizeFromContents(coluna).width(); };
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
