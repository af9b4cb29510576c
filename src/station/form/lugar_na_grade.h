#pragma once

#include <QObject>
#include <QSet>

class QPushButton;
class QTableView;
class TGradeProducaoModel;

// Keeps the operator's place in the day's grid while boxes come in: with a
// row picked (or the grid scrolled down to older boxes) the picked rows and
// the rows in view stay where they are, and a quiet cue counts the new rows
// above; otherwise the newest rows stay in view. The cue takes the operator
// back to the top.
class TLugarNaGrade : public QObject {
    Q_OBJECT
public:
    TLugarNaGrade(QTableView &grade, TGradeProducaoModel &modelo, QPushButton &aviso);

    // Around every change of the grid's rows (a refresh or the rows after a box).
    void antes();
    void depois();

private:
    void mostrarAviso();

    QTableView &m_grade;
    TGradeProducaoModel &m_modelo;
    QPushButton &m_aviso;
    QSet<qint64> m_selecionadas;
    qint64 m_atual = -1;
    qint64 m_topo = -1;
    int m_linhaTopo = -1;
    bool m_fixo = false;
    int m_caixasNovas = 0;
};
