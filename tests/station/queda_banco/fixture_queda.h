#pragma once

#include "station/form/estado_estacao.h"
#include "station/thread_leitura.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/log_producao.h"
#include "support/test_cluster.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A station test of the demo plant on the private test cluster, which the
// test stops and starts: skipped where the tests run on no such cluster. The
// deployment settings keep the stations' journals in the test's own folder;
// the log shows the rows written since the test began.
class FixtureQueda : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }

    void SetUp() override
    {
        const QString motivo = testsupport::clusterIndisponivel();
        if (!motivo.isEmpty())
            GTEST_SKIP() << qPrintable(motivo);
        ASSERT_TRUE(pasta.isValid());
        DeploymentSettings settings;
        settings.stateFolder = pasta.path();
        dataModule = std::make_unique<BoundDataModule>(settings);
        registro = testsupport::LogProducao();
    }

    QTemporaryDir pasta;
    std::unique_ptr<BoundDataModule> dataModule;
    testsupport::LogProducao registro;
};

// One demo station, "ESTACAO-DEMO", whose reading thread the test starts;
// the thread is stopped and deleted after the test.
class FixtureEstacaoQueda : public FixtureQueda {
protected:
    void SetUp() override
    {
        FixtureQueda::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        qputenv("ClientName", "ESTACAO-DEMO");
    }

    void TearDown() override
    {
        if (thread) {
            thread->pedirParada();
            EXPECT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, 30000));
            QCoreApplication::processEvents();
            delete thread;
        }
        qunsetenv("ClientName");
    }

    DialogRecorder dialogs;
    TEstadoEstacao estado;
    TThreadLeitura *thread = nullptr;
};
