// A stopped station form across a database outage: the private test cluster
// is stopped and started again while the form stays open on the demo
// plant's Torfresma line 102, as the host would keep it.
#include "host/erro.h"
#include "platform/exception_guard.h"
#include "station/form/producao_automatizada.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/test_cluster.h"
#include "support/test_database.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

const QString ConexaoPerdida = QStringLiteral("Conexão com o banco de dados perdida. Por favor verifique.");

class FormularioAposQueda : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }
    void SetUp() override
    {
        const QString motivo = testsupport::clusterIndisponivel();
        if (!motivo.isEmpty())
            GTEST_SKIP() << qPrintable(motivo);
        qputenv("ClientName", "ESTACAO-DEMO");
        fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set port_automatizacao = 0 where id_linha_producao = 102"));
        dataModule = std::make_unique<BoundDataModule>();
        PQclear(PQexec(dataModule->hostConnection(), "set role talvo_user; set datestyle = 'ISO, DMY'"));
        db::Database &database = dataModule->module().Database1;
        database.close();
        database.bindHandle(dataModule->hostConnection());
        // Failures reach the operator through the error dialog, as after DBSync.
        platform::setExceptionHandler([this](const std::exception &e) { erro.Translate(nullptr, e); });
        form = std::make_unique<TF_ProducaoAutomatizada>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->DBLookupComboBox1->setCurrentIndex(form->DBLookupComboBox1->findData(qlonglong(102)));
    }
    void TearDown() override
    {
        if (!form)
            return;
        testsupport::iniciarCluster();
        if (form && form->emExecucao())
            form->btnInicioClick();
        form.reset();
        platform::clearExceptionHandler();
        qunsetenv("ClientName");
    }

    // The texts of the error dialogs shown since the last look.
    QStringList erros()
    {
        QStringList textos;
        for (const platform::OperatorDialog &d : std::as_const(dialogs.dialogs))
            textos.append(d.kind + QStringLiteral(": ") + d.text);
        dialogs.dialogs.clear();
        return textos;
    }

    testsupport::Connection fixture;
    DialogRecorder dialogs;
    std::unique_ptr<BoundDataModule> dataModule;
    TF_Erro erro;
    std::unique_ptr<TF_ProducaoAutomatizada> form;
};

TEST_F(FormularioAposQueda, IniciarEAtualizarVoltamComOBanco)
{
    testsupport::pararCluster();
    form->btnInicio->click();
    EXPECT_FALSE(form->emExecucao());
    form->btnatualizar->click();
    const QString recusa = QStringLiteral("error: ") + ConexaoPerdida;
    EXPECT_EQ(erros(), QStringList({recusa, recusa}));

    // Back: the same form refreshes and starts without being closed.
    testsupport::iniciarCluster();
    form->btnatualizar->click();
    EXPECT_EQ(erros(), QStringList());
    form->btnInicio->click();
    EXPECT_TRUE(form->emExecucao());
    EXPECT_EQ(erros(), QStringList());
    form->btnInicio->click();
    EXPECT_FALSE(form->emExecucao());
    QTRY_VERIFY_WITH_TIMEOUT(form->estado.thread() == nullptr, 10000);

    // Restarted while the form sat stopped: the first action meets the
    // broken connection and still goes on.
    testsupport::reiniciarCluster();
    form->btnatualizar->click();
    EXPECT_EQ(erros(), QStringList());
    form->btnInicio->click();
    EXPECT_TRUE(form->emExecucao());
    EXPECT_EQ(erros(), QStringList());
}

} // namespace
