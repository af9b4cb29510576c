#pragma once

#include "support/bound_data_module.h"
#include "support/dialog_recorder.h"
#include "support/log_producao.h"
#include "station/form/estado_estacao.h"
#include "station/thread_leitura.h"

#include <QList>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using testsupport::LinhaProducao;

// The demo plant's Torfresma line 102 with its reading thread running, the
// test in the conveyor's place on a loopback socket, labels printed to the
// port the test names and the deployment settings (and so the production
// log journal) in a folder of the test's own. Every look at the log opens a
// connection of its own, so it also works across a database restart.
class EsteiraTorfresma : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    // The deployment settings the station runs with: by default its state
    // (the production log journal) in the test's folder.
    virtual DeploymentSettings configuracao() const;

    // Points the station's label printer to `porta` and starts the run.
    // antesDaExecucao runs once the run is made, before it starts.
    void iniciar(const QString &portaImpressora, const std::function<void()> &antesDaExecucao = {});
    void enviar(const QByteArray &texto);
    // The next reply of the station, waiting for it while the event loop runs.
    QString aguardarResposta();
    QList<LinhaProducao> log() const { return registro.linhas(); }
    // Waits (running the event loop) until the log has n rows of this test.
    QList<LinhaProducao> aguardarLog(int n) const { return registro.aguardar(n, 30000); }
    void parar();

    // A box text of product `produto` and pre-label `preEtiqueta`, 5 pieces, 12.345 kg.
    static QByteArray caixa(const char *produto, const char *preEtiqueta);

    QTemporaryDir pasta;
    std::unique_ptr<BoundDataModule> dataModule;
    DialogRecorder dialogs;
    TEstadoEstacao estado;
    TThreadLeitura *thread = nullptr;
    std::unique_ptr<QTcpSocket> conveyor;
    testsupport::LogProducao registro;
};
