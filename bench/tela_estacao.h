#pragma once

// What the station form shows beside a run, for box_cycle: the grid's
// model and view fed by the station state's refreshes as the form feeds
// them (columns and row heights as the form sets them), and the last
// label's picture. The grid's merge and its painting
// are timed, so a box's time on the user-interface thread is accounted for.
#include "station/log/grade_producao.h"

#include <QWidget>
#include <functional>

class QTableView;
class TEstadoEstacao;
class TImagemUltimaEtiqueta;

namespace bench {

class TelaEstacao {
public:
    explicit TelaEstacao(TEstadoEstacao &estado);
    TelaEstacao(const TelaEstacao &) = delete;
    TelaEstacao &operator=(const TelaEstacao &) = delete;

    struct Medidas {
        int atualizacoes = 0;
        // Rows the refreshes read, and the rows the grid held after the last one.
        qint64 linhasLidas = 0;
        int linhasNaGrade = 0;
        double mesclaMs = 0;
        double pinturaMs = 0;
    };
    const Medidas &medidas() const { return m_medidas; }
    void zerar() { m_medidas = {}; }

private:
    void mudar(const std::function<void()> &mudanca);

    TEstadoEstacao &m_estado;
    QWidget m_janela;
    TGradeProducaoModel m_modelo;
    QTableView *m_grade;
    TImagemUltimaEtiqueta *m_imagem;
    Medidas m_medidas;
};

} // namespace bench
