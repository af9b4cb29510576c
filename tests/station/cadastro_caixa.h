#pragma once

#include "station/box/campos_caixa.h"
#include "station/box/consultas_caixa.h"
#include "station/box/estado_execucao.h"
#include "station/box/parametros_execucao.h"
#include "support/bound_data_module.h"
#include "support/test_database.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

// A small plant for the box-recording tests: company 71 with its parameters,
// line 711 (process "E") and line 712 (process "I"), both Torfresma lines that
// only listen; product "7101" (gross 20 kg, net 18 kg, 90 days) packed in a
// 0.5 kg box; the company's standing order 71001 on line 711 with item
// 7100101. Keys of the 71xx ranges belong to these tests and are removed
// before and after each one. The box steps get what a run on line 711 of
// station "ESTACAO-CAIXA" gives them: no reading thread, no form.
class CaixaTeste : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The run's parameters and statements for a run on the line, as a run
    // started there has them.
    void linha(int idLinhaProducao);
    // The fields the cycle fills before the order resolution of a box.
    void prepararCaixa(const QString &codigoProduto, int pecas = 5);
    // Runs the order resolution of the box and fails the test on an error.
    void resolverOrdem(const QString &codigoProduto = QStringLiteral("7101"));
    // First column of the first row, read on the station's own connection.
    QVariant valor(const QString &sql);
    QStringList ordensDaLista();

    BoundDataModule dataModule;
    testsupport::Connection db;

    // The configuration datasets a run reads, opened as the form opens them.
    db::Query empresa, parametros, parametrosProducao, processo;
    TParametrosExecucao execucao;
    TConsultasCaixa consultas;
    TEstadoExecucao estadoExecucao;
    TCamposCaixa caixa;

private:
    void limpar();
};
