/*
 * Shows a station's production grid and last label in a real window and times what each refresh
 * costs. A signal from the station state runs a model change through mudar(), which times the
 * change and then the painting. Signals the model emits during that change resize the affected
 * rows, so that work counts as merge time.
 */
#include "tela_estacao.h"

#include "bench_support.h"
#include "station/form/colunas_grade.h"
#include "station/form/estado_estacao.h"
#include "station/form/imagem_ultima_etiqueta.h"
#include "station/form/mensagem_grade.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>

namespace bench {

// The window is declared before both widgets, so it exists when they take it as parent, and it
// deletes them. The state is held by reference and must outlive this object.
TelaEstacao::TelaEstacao(TEstadoEstacao &estado)
    : m_estado(estado), m_modelo(TextoDaMensagemNaGrade), m_grade(new QTableView(&m_janela)),
      m_imagem(new TImagemUltimaEtiqueta(&m_janela))
{
    auto *layout = new QHBoxLayout(&m_janela);
    layout->addWidget(m_grade, 3);
    layout->addWidget(m_imagem, 1);
    m_grade->setModel(&m_modelo);
    m_grade->verticalHeader()->hide();
    m_grade->setWordWrap(true);
    m_grade->setTextElideMode(Qt::ElideRight);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    m_janela.resize(1366, 500);
    m_janela.show();
    // Rows as tall as their reason, adjusted for the rows that changed.
    AjustarColunasGrade(*m_grade);
    // 0 to -1 is an empty range, the same pair the reset handler passes when rowCount() is 0.
    AjustarAlturaLinhas(*m_grade, 0, -1);
    QObject::connect(&m_modelo, &QAbstractItemModel::rowsInserted, m_grade,
                     [this](const QModelIndex &, int primeira, int ultima) { AjustarAlturaLinhas(*m_grade, primeira, ultima); });
    QObject::connect(&m_modelo, &QAbstractItemModel::dataChanged, m_grade,
                     [this](const QModelIndex &inicio, const QModelIndex &fim) { AjustarAlturaLinhas(*m_grade, inicio.row(), fim.row()); });
    QObject::connect(&m_modelo, &QAbstractItemModel::modelReset, m_grade,
                     [this] { AjustarAlturaLinhas(*m_grade, 0, m_modelo.rowCount() - 1); });
    QObject::connect(&estado, &TEstadoEstacao::registrosAtualizados, &m_modelo,
                     [this] { mudar([this] { m_modelo.carregar(m_estado.MainTable); }); });
    QObject::connect(&estado, &TEstadoEstacao::registrosNovos, &m_modelo,
                     [this](qint64 desde) { mudar([this, desde] { m_modelo.substituirDesde(desde, m_estado.MainTable); }); });
    // Goes straight to the picture, not through mudar(), so it adds nothing to the measures.
    QObject::connect(&estado, &TEstadoEstacao::etiquetaImpressa, m_imagem, &TImagemUltimaEtiqueta::mostrar);
}

void TelaEstacao::mudar(const std::function<void()> &mudanca)
{
    const double inicio = agoraMs();
    // Summed over refreshes, unlike linhasNaGrade: tables of 100 then 40 records give 140.
    m_medidas.linhasLidas += m_estado.MainTable.recordCount();
    mudanca();
    const double mesclada = agoraMs();
    // Painted at once, as the form's next turn of the event loop would.
    m_grade->viewport()->repaint();
    // With readings of 10, 14 and 20 ms, merge gains 4 and painting 6.
    m_medidas.mesclaMs += mesclada - inicio;
    m_medidas.pinturaMs += agoraMs() - mesclada;
    m_medidas.linhasNaGrade = m_modelo.rowCount();
    ++m_medidas.atualizacoes;
}

} // namespace bench
