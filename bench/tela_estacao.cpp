#include "tela_estacao.h"

#include "bench_support.h"
#include "station/form/estado_estacao.h"
#include "station/form/imagem_ultima_etiqueta.h"

#include <QHBoxLayout>
#include <QTableView>

namespace bench {

TelaEstacao::TelaEstacao(TEstadoEstacao &estado)
    : m_estado(estado), m_grade(new QTableView(&m_janela)), m_imagem(new TImagemUltimaEtiqueta(&m_janela))
{
    auto *layout = new QHBoxLayout(&m_janela);
    layout->addWidget(m_grade, 3);
    layout->addWidget(m_imagem, 1);
    m_grade->setModel(&m_modelo);
    m_janela.resize(1366, 500);
    m_janela.show();
    QObject::connect(&estado, &TEstadoEstacao::registrosAtualizados, &m_modelo,
                     [this] { mudar([this] { m_modelo.carregar(m_estado.MainTable); }); });
    QObject::connect(&estado, &TEstadoEstacao::registrosNovos, &m_modelo,
                     [this](qint64 desde) { mudar([this, desde] { m_modelo.substituirDesde(desde, m_estado.MainTable); }); });
    QObject::connect(&estado, &TEstadoEstacao::etiquetaImpressa, m_imagem, &TImagemUltimaEtiqueta::mostrar);
}

void TelaEstacao::mudar(const std::function<void()> &mudanca)
{
    const double inicio = agoraMs();
    m_medidas.linhasLidas += m_estado.MainTable.recordCount();
    mudanca();
    const double mesclada = agoraMs();
    // Painted at once, as the form's next turn of the event loop would.
    m_grade->viewport()->repaint();
    m_medidas.mesclaMs += mesclada - inicio;
    m_medidas.pinturaMs += agoraMs() - mesclada;
    m_medidas.linhasNaGrade = m_modelo.rowCount();
    ++m_medidas.atualizacoes;
}

} // namespace bench
