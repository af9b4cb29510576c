#include "station/form/lugar_na_grade.h"

#include "host/texto_controle.h"
#include "station/log/grade_producao.h"

#include <QItemSelection>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

TLugarNaGrade::TLugarNaGrade(QTableView &grade, TGradeProducaoModel &modelo, QPushButton &aviso)
    : QObject(&grade), m_grade(grade), m_modelo(modelo), m_aviso(aviso)
{
    // Rows are positioned by whole rows, so a row count is a scroll distance.
    m_grade.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(m_grade.verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int valor) {
        if (valor == 0) {
            m_caixasNovas = 0;
            mostrarAviso();
        }
    });
    connect(&m_aviso, &QPushButton::clicked, &m_grade, &QTableView::scrollToTop);
    mostrarAviso();
}

void TLugarNaGrade::antes()
{
    m_selecionadas.clear();
    for (const QModelIndex &indice : m_grade.selectionModel()->selectedRows())
        m_selecionadas.insert(m_modelo.idDaLinha(indice.row()));
    const QModelIndex atual = m_grade.currentIndex();
    m_atual = atual.isValid() ? m_modelo.idDaLinha(atual.row()) : -1;
    m_linhaTopo = m_modelo.rowCount() > 0 ? m_grade.verticalScrollBar()->value() : -1;
    m_topo = m_linhaTopo >= 0 ? m_modelo.idDaLinha(m_linhaTopo) : -1;
    m_fixo = !m_selecionadas.isEmpty() || m_linhaTopo > 0;
}

void TLugarNaGrade::depois()
{
    const int linhaTopo = m_modelo.linhaDoId(m_topo);
    if (!m_fixo || linhaTopo < 0) {
        m_grade.scrollToTop();
        m_caixasNovas = 0;
        mostrarAviso();
        return;
    }
    // A full refresh resets the model and with it the selection.
    QItemSelection selecao;
    for (const qint64 id : std::as_const(m_selecionadas)) {
        const int linha = m_modelo.linhaDoId(id);
        if (linha >= 0)
            selecao.select(m_modelo.index(linha, 0), m_modelo.index(linha, m_modelo.columnCount() - 1));
    }
    QItemSelectionModel &selecionadas = *m_grade.selectionModel();
    selecionadas.select(selecao, QItemSelectionModel::ClearAndSelect);
    const int linhaAtual = m_modelo.linhaDoId(m_atual);
    if (linhaAtual >= 0)
        selecionadas.setCurrentIndex(m_modelo.index(linhaAtual, std::max(0, m_grade.currentIndex().column())),
                                     QItemSelectionModel::NoUpdate);
    // The scroll range follows the new row count only once laid out.
    m_grade.doItemsLayout();
    m_caixasNovas += std::max(0, linhaTopo - m_linhaTopo);
    m_grade.verticalScrollBar()->setValue(linhaTopo);
    mostrarAviso();
}

void TLugarNaGrade::mostrarAviso()
{
    m_aviso.setText(TextoControle(QStringLiteral("Caixas novas: %1")).arg(m_caixasNovas));
    m_aviso.setVisible(m_caixasNovas > 0);
}
