#include "labels/saida_impressora.h"
#include "station/log/grade_producao.h"
#include "station/form/producao_automatizada.h"
#include "station/thread_leitura.h"
#include "station/links/vinculo_servidor_esteira.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/test_database.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(CorDaMensagem, PorCodigoDeErro)
{
    const QColor vermelho(255, 117, 117), amarelo(255, 255, 128);
    const struct {
        QVariant mensagem;
        QColor cor;
    } casos[] = {
        {QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)"), amarelo},
        {QStringLiteral("ERROR_9999: Erro geral-falha"), vermelho},
        {QStringLiteral("  ERROR_0001: Não leitura de pré-etiqueta na balança"), vermelho},
        {QStringLiteral("ERROR_0004: x"), vermelho},
        {QStringLiteral("Gerado Lote Entrada"), QColor()},
        {QStringLiteral("ERROR_abcd"), QColor()},
        {QVariant(), QColor()},
    };
    for (const auto &c : casos)
        EXPECT_EQ(corDaMensagem(c.mensagem), c.cor) << qPrintable(c.mensagem.toString());
}

class FormularioEstacao : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }
    void SetUp() override
    {
        qputenv("ClientName", "ESTACAO-DEMO");
        fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set port_automatizacao = 0 where id_linha_producao = 102"));
        form = std::make_unique<TF_ProducaoAutomatizada>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        for (const auto &d : dialogs.dialogs)
            ADD_FAILURE() << "unexpected dialog: " << qPrintable(d.text);
        if (form->emExecucao())
            form->btnInicioClick();
        form.reset();
        qunsetenv("ClientName");
    }

    void selecionar(int linha)
    {
        form->DBLookupComboBox1->setCurrentIndex(form->DBLookupComboBox1->findData(qlonglong(linha)));
    }

    BoundDataModule dataModule;
    testsupport::Connection fixture;
    DialogRecorder dialogs;
    std::unique_ptr<TF_ProducaoAutomatizada> form;
};

TEST_F(FormularioEstacao, MostraLinhasEstacaoEEstado)
{
    EXPECT_EQ(form->DBLookupComboBox1->itemText(0), QStringLiteral("LINHA 1 - APLIPACK"));
    EXPECT_GE(form->DBLookupComboBox1->findText(QStringLiteral("TODAS")), 0);
    EXPECT_EQ(form->edtestacao->text(), QStringLiteral("ESTACAO-DEMO"));
    EXPECT_EQ(form->edtprogresso->text(), QStringLiteral("Aguardando iniciar o processo..."));
    // The synthetic row has a description and line 0: the start is enabled.
    selecionar(0);
    EXPECT_TRUE(form->pnInicio->isEnabled());
    EXPECT_EQ(form->estado.Q_Processo.recordCount(), 0);
}

TEST_F(FormularioEstacao, F10AlternaComoOBotaoEFecharSoParado)
{
    selecionar(102);
    ASSERT_TRUE(form->pnInicio->isEnabled());
    QTest::keyClick(form.get(), Qt::Key_F10);
    ASSERT_TRUE(form->emExecucao());
    EXPECT_EQ(form->btnInicio->text(), QStringLiteral("Parar"));
    EXPECT_FALSE(form->DBLookupComboBox1->isEnabled());

    // Closing is refused while the process runs.
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->emExecucao());

    QTest::keyClick(form.get(), Qt::Key_F10);
    EXPECT_FALSE(form->emExecucao());
    EXPECT_EQ(form->edtprogresso->text(), QStringLiteral("Parado"));
    EXPECT_EQ(form->edtprogresso->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_TRUE(form->DBLookupComboBox1->isEnabled());

    form->pnInicio->setEnabled(false);
    QTest::keyClick(form.get(), Qt::Key_F10);
    EXPECT_FALSE(form->emExecucao());
}

TEST_F(FormularioEstacao, LinhaDoMonitorTemDataHoraEMensagem)
{
    QSignalSpy linhas(&form->estado, &TEstadoEstacao::monitorLine);
    form->estado.Monitoragem(QStringLiteral("Finalizando Processo"));
    ASSERT_TRUE(linhas.wait(2000));
    const QString linha = linhas.takeFirst().at(0).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}:\\d{3}: Finalizando Processo$"))
                    .match(linha)
                    .hasMatch())
        << qPrintable(linha);
}

TEST_F(FormularioEstacao, FimDaThreadComErroVoltaAoEstadoParado)
{
    selecionar(102);
    form->btnInicioClick();
    ASSERT_TRUE(form->emExecucao());
    QTcpSocket esteira;
    auto *servidor = qobject_cast<TVinculoServidorEsteira *>(form->estado.thread()->vinculo());
    ASSERT_TRUE(servidor);
    esteira.connectToHost(QHostAddress::LocalHost, servidor->portaEscuta());
    ASSERT_TRUE(esteira.waitForConnected(5000));
    QTest::qWait(50);
    esteira.write("XXXXXXXXX1020003R1005%12345g");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->emExecucao(); }, 10000));
    EXPECT_EQ(form->edtprogresso->text(), QStringLiteral("Parado"));
    EXPECT_TRUE(form->DBLookupComboBox1->isEnabled());
    EXPECT_EQ(form->estado.thread(), nullptr);
}

TEST_F(FormularioEstacao, UltimaEtiquetaImpressaApareceAoLadoDaGrade)
{
    QTemporaryDir pasta;
    QSignalSpy impressa(&form->estado, &TEstadoEstacao::etiquetaImpressa);
    // Sent from another thread, as a label generator sends it: a 400 x 200
    // dot label whose left half is one black box.
    std::thread gerador([&] {
        EnviarTextoPorta(QStringLiteral("^XA^PW400^LL200^FO0,0^GB200,200,200^FS^XZ"),
                         pasta.filePath(QStringLiteral("impressora.out")), false);
    });
    gerador.join();
    ASSERT_TRUE(impressa.count() > 0 || impressa.wait());

    const QImage vista = form->imgUltimaEtiqueta->pixmap().toImage();
    ASSERT_EQ(vista.width(), form->imgUltimaEtiqueta->contentsRect().width());
    EXPECT_NEAR(vista.height(), vista.width() / 2, 1);
    EXPECT_LT(qGray(vista.pixel(vista.width() / 4, vista.height() / 2)), 64);
    EXPECT_GT(qGray(vista.pixel(vista.width() * 3 / 4, vista.height() / 2)), 192);
}

} // namespace
