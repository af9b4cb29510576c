#pragma once

#include "station/form/estado_estacao.h"
#include "station/thread_leitura.h"
#include "support/bound_data_module.h"
#include "support/test_database.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

// A small plant for the box-recording tests: company 71 with its parameters,
// line 711 (process "E") and line 712 (process "I"), both Torfresma lines that
// only listen; product "7101" (gross 20 kg, net 18 kg, 90 days) packed in a
// 0.5 kg box; the company's standing order 71001 on line 711 with item
// 7100101. Keys of the 71xx ranges belong to these tests and are removed
// before and after each one.
class CaixaTeste : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The reading thread of a run on the line, as the form starts it.
    TThreadLeitura &thread(int linha = 711);
    // The fields the cycle fills before the order resolution of a box.
    void prepararCaixa(const QString &codigoProduto, const QString &pecas = QStringLiteral("05"));
    // Runs the order resolution of the box and fails the test on an error.
    void resolverOrdem(const QString &codigoProduto = QStringLiteral("7101"));
    // First column of the first row, read on the station's own connection.
    QVariant valor(const QString &sql);
    QStringList ordensDaLista();

    BoundDataModule dataModule;
    testsupport::Connection db;

private:
    void limpar();

    std::unique_ptr<TEstadoEstacao> m_estado;
    std::unique_ptr<TThreadLeitura> m_thread;
};
