#pragma once

#include "support/bound_data_module.h"
#include "support/dialog_recorder.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

class QDialog;
class QTableView;

// The products the searches look through. Two descriptions carry the hostile
// texts literally, so a search for them must find exactly those rows; table
// pesquisa.t is what an injected "drop table t" would hit.
//
//   codigo  descricao                              ativo
//   1       PICANHA BOVINA                         1
//   2       picanha suina                          1
//   3       COSTELA BOVINA                         0
//   4       Fraldinha                              1
//   5       ACEM 50%                               1
//   6       O'BRIEN                                0
//   10      x' or '1'='1                           1
//   11      nota %'; drop table t; --              1
class PesquisaFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    static const QString Produtos; // select codigo, descricao, ativo from pesquisa.produto

    BoundDataModule dataModule;
};

// Answers the search dialog the way an operator would, on the offscreen
// screen: the dialog really runs modally, the steps run once it is shown, and
// a dialog the steps leave open is cancelled. Message boxes are recorded and
// answered with their default button.
class Operador {
public:
    Operador(QDialog &dialogo, std::function<void()> passos);
    QList<platform::OperatorDialog> mensagens() const;

private:
    QDialog &m_dialogo;
    std::function<void()> m_passos;
    DialogRecorder m_recorder;
};

// The texts of one grid column, in display order.
QStringList ColunaDaGrade(const QTableView &grade, int coluna);
