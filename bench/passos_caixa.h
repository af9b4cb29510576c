#pragma once

// Where the boxes of a stations run spent their time: joins the stations'
// step trace (TALVO_STEP_TRACE) with the conveyor peers' send and reply
// times, box by box, and breaks the slowest boxes down step by step.
#include <QHash>
#include <QList>
#include <QString>

namespace bench {

// One box as its conveyor saw it, on the steady clock.
struct CaixaMedida {
    double enviada = 0;
    double respondida = 0;
};

// Each station's boxes in sending order, by the station's process id.
using CaixasPorEstacao = QHash<qint64, QList<CaixaMedida>>;

struct TrechoCaixa {
    QString nome;
    double mediaLentas = 0;
    double maximoLentas = 0;
    double mediaTodas = 0;
};

struct AnalisePassos {
    // Boxes whose trace was whole (every step once per box).
    int caixas = 0;
    int lentas = 0;
    // Slow boxes that were the first of their station's run.
    int primeirasLentas = 0;
    // Reply time from which a box counts among the slowest 5 %.
    double limiteLentas = 0;
    QList<TrechoCaixa> trechos;
    // The station's user-interface thread busy on the label picture and on
    // the grid while a box was open, per box.
    TrechoCaixa imagemDuranteCaixa;
    TrechoCaixa gradeDuranteCaixa;
    // The slowest boxes, for the server's samples: process id and interval.
    struct Lenta {
        qint64 pid;
        double inicio;
        double fim;
    };
    QList<Lenta> intervalosLentos;
};

AnalisePassos analisarPassos(const QString &arquivoRastro, const CaixasPorEstacao &caixas);

} // namespace bench
