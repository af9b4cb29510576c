#include "labels/saida_impressora.h"
#include "station/log/grade_producao.h"
#include "station/form/imagem_ultima_etiqueta.h"
#include "station/form/producao_automatizada.h"
#include "station/thread_leitura.h"
#include "station/links/vinculo_servidor_esteira.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/test_database.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QTableView>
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

    // Closing is refused while the process runs, and the operator told why.
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->emExecucao());
    ASSERT_EQ(dialogs.dialogs.size(), 1);
    EXPECT_EQ(dialogs.dialogs.takeFirst().text, QStringLiteral("Pare o processo antes de fechar a janela."));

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
    // The database refuses the box's log row: an error of the run, not of
    // the text, and so the run ends.
    fixture.exec(QStringLiteral("alter table talvo_pcp.producao_automatica add constraint recusa_teste_fim "
                                "check (string_plc is distinct from '0000001010009999996R1005%12345g')"));
    esteira.write("0000001010009999996R1005%12345g");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->emExecucao(); }, 10000));
    fixture.exec(QStringLiteral("alter table talvo_pcp.producao_automatica drop constraint recusa_teste_fim"));
    EXPECT_EQ(form->edtprogresso->text(), QStringLiteral("Parado"));
    EXPECT_TRUE(form->DBLookupComboBox1->isEnabled());
    EXPECT_EQ(form->estado.thread(), nullptr);
}

TEST_F(FormularioEstacao, UltimaEtiquetaImpressaApareceAoLadoDaGrade)
{
    QTemporaryDir pasta;
    const QImage antes = form->imgUltimaEtiqueta->imagem();
    QSignalSpy impressa(&form->estado, &TEstadoEstacao::etiquetaImpressa);
    // Sent from another thread, as a label generator sends it: a 400 x 200
    // dot label whose left half is one black box.
    std::thread gerador([&] {
        EnviarTextoPorta(QStringLiteral("^XA^PW400^LL200^FO0,0^GB200,200,200^FS^XZ"),
                         pasta.filePath(QStringLiteral("impressora.out")), false);
    });
    gerador.join();
    ASSERT_TRUE(impressa.count() > 0 || impressa.wait());

    ASSERT_TRUE(QTest::qWaitFor([&] { return form->imgUltimaEtiqueta->imagem() != antes; }, 5000));
    const QImage vista = form->imgUltimaEtiqueta->imagem();
    ASSERT_EQ(vista.width(), form->imgUltimaEtiqueta->contentsRect().width());
    EXPECT_NEAR(vista.height(), vista.width() / 2, 1);
    EXPECT_LT(qGray(vista.pixel(vista.width() / 4, vista.height() / 2)), 64);
    EXPECT_GT(qGray(vista.pixel(vista.width() * 3 / 4, vista.height() / 2)), 192);
}

// Nobody sees the picture of a hidden form: labels printed meanwhile are not
// drawn, and the form shows the last of them once it is back.
TEST_F(FormularioEstacao, EtiquetaDesenhadaSoQuandoAFormaEVista)
{
    QTemporaryDir pasta;
    form->hide();
    const QImage antes = form->imgUltimaEtiqueta->imagem();
    QSignalSpy impressa(&form->estado, &TEstadoEstacao::etiquetaImpressa);
    for (const char *caixa : {"^FO0,0^GB200,200,200^FS", "^FO200,0^GB200,200,200^FS"}) {
        std::thread gerador([&] {
            EnviarTextoPorta(QStringLiteral("^XA^PW400^LL200%1^XZ").arg(QLatin1String(caixa)),
                             pasta.filePath(QStringLiteral("impressora.out")), false);
        });
        gerador.join();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return impressa.count() == 2; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(form->imgUltimaEtiqueta->imagem(), antes);

    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->imgUltimaEtiqueta->imagem() != antes; }, 5000));
    const QImage vista = form->imgUltimaEtiqueta->imagem();
    EXPECT_GT(qGray(vista.pixel(vista.width() / 4, vista.height() / 2)), 192);
    EXPECT_LT(qGray(vista.pixel(vista.width() * 3 / 4, vista.height() / 2)), 64);
}

// Rows of a day no other test writes to: a label that failed with its lot
// entry, one whose lot entry was cancelled, one printed since as a second
// copy, and a recorded box. Only the first is offered to print again.
TEST_F(FormularioEstacao, ReimprimirOfereceSoAsEtiquetasQueFalharam)
{
    fixture.exec(QStringLiteral(
        "delete from talvo_pcp.producao_automatica where data_criacao >= '2001-02-10' and data_criacao < '2001-02-11';"
        "delete from talvo_pcp.lote_entrada where id_lote_entrada between 9100001 and 9100004;"
        "insert into talvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, cancelado, segunda_via) values "
        "(9100001, 'REIMP-1', 0, 0), (9100002, 'REIMP-2', 1, 0), (9100003, 'REIMP-3', 0, 1), (9100004, 'REIMP-4', 0, 0);"
        "insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_lote_entrada, data_criacao, mensagem_erro) "
        "select nextval('talvo_pcp.sq_producao_automatica'), 102, l, '2001-02-10 08:00:00', m from (values "
        "(9100001, 'ERROR_9992: Erro na impressão da etiqueta testeira'), (9100002, 'ERROR_9992: Erro na impressão da etiqueta testeira'), "
        "(9100003, 'ERROR_9992: Erro na impressão da etiqueta testeira'), (9100004, 'Gerado Lote Entrada')) v(l, m) order by l"));
    selecionar(102);
    form->cxDateEdit1->setDate(QDate(2001, 2, 10));
    form->SelecionarEtiquetasComFalha();
    ASSERT_EQ(form->grade->rowCount(), 4);
    const QModelIndexList selecionadas = form->cxGrid1->selectionModel()->selectedRows();
    ASSERT_EQ(selecionadas.size(), 1);
    EXPECT_EQ(fixture.scalar(QStringLiteral("select id_lote_entrada from talvo_pcp.producao_automatica where id_producao_automatica = %1")
                                 .arg(form->grade->idDaLinha(selecionadas[0].row()))),
              QStringLiteral("9100001"));

    // The other rows, selected by hand, print nothing.
    form->cxGrid1->clearSelection();
    for (int linha = 0; linha < form->grade->rowCount(); ++linha) {
        if (linha != selecionadas[0].row())
            form->cxGrid1->selectionModel()->select(form->grade->index(linha, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QSignalSpy linhas(&form->estado, &TEstadoEstacao::monitorLine);
    form->btnReimprimir->click();
    ASSERT_TRUE(linhas.wait(2000));
    EXPECT_TRUE(linhas.takeFirst().at(0).toString().endsWith(QStringLiteral("Nenhuma linha selecionada tem etiqueta com falha a imprimir de novo.")));
    EXPECT_EQ(fixture.scalar(QStringLiteral("select count(*) from talvo_pcp.segunda_via where id_lote_entrada between 9100001 and 9100004")),
              QStringLiteral("0"));
}

} // namespace
