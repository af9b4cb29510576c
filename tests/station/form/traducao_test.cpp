#include "forms/preview.h"
#include "host/erro.h"
#include "host/mensagem_padrao.h"
#include "station/log/grade_producao.h"
#include "station/form/producao_automatizada.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/test_database.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The demo's translation file with the host's language: the station form,
// the preview and the dialogs show their control texts in that language; in
// Portuguese (language 1) they are the system's own texts, exactly.
class Traducao : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }
    void SetUp() override
    {
        qputenv("ClientName", "ESTACAO-DEMO");
        fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set port_automatizacao = 0 where id_linha_producao = 102"));
        ASSERT_TRUE(dataModule.usarTraducaoDemo());
    }
    void TearDown() override
    {
        for (const auto &d : dialogs.dialogs)
            ADD_FAILURE() << "unexpected dialog: " << qPrintable(d.text);
        qunsetenv("ClientName");
    }

    BoundDataModule dataModule;
    testsupport::Connection fixture;
    DialogRecorder dialogs;
};

QStringList rotulos(const QWidget &form)
{
    QStringList textos;
    for (const QLabel *rotulo : form.findChildren<QLabel *>())
        textos.append(rotulo->text());
    return textos;
}

TEST_F(Traducao, TextosDosControlesNoIdiomaDoHost)
{
    const struct {
        int idioma;
        const char *iniciar, *linha, *colunaMensagem, *visualizacao, *sair, *larguraPagina, *mensagem, *sim, *copiar, *dezembro;
    } casos[] = {
        {1, "Iniciar", "Linha de Produção", "Mensagem", "Visualização", "&Sair", "Largura da Página", "Mensagem", "&Sim",
         "Copiar informações técnicas", "dezembro"},
        {2, "Iniciar", "Línea de Producción", "Mensaje", "Vista previa", "&Salir", "Ancho de página", "Mensaje", "&Sí",
         "Copiar información técnica", "diciembre"},
        {3, "Start", "Production Line", "Message", "Preview", "E&xit", "Page Width", "Message", "&Yes",
         "Copy technical information", "December"},
        // A language the dispatcher does not know keeps the system's texts.
        {7, "Iniciar", "Linha de Produção", "Mensagem", "Visualização", "&Sair", "Largura da Página", "Mensagem", "&Sim",
         "Copiar informações técnicas", "dezembro"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.idioma);
        dataModule.module().setActiveLanguage(c.idioma);

        TF_ProducaoAutomatizada form;
        EXPECT_EQ(form.btnInicio->text(), QString::fromUtf8(c.iniciar));
        EXPECT_TRUE(rotulos(form).contains(QString::fromUtf8(c.linha))) << qPrintable(rotulos(form).join(QLatin1Char('|')));
        EXPECT_EQ(form.grade->headerData(10, Qt::Horizontal).toString(), QString::fromUtf8(c.colunaMensagem));
        // The calendar speaks the host's language, whatever the workstation's.
        EXPECT_EQ(form.cxDateEdit1->calendarWidget()->locale().monthName(12), QString::fromUtf8(c.dezembro));

        TF_Preview preview;
        EXPECT_EQ(preview.windowTitle(), QString::fromUtf8(c.visualizacao));
        EXPECT_EQ(preview.B_Sair->text(), QString::fromUtf8(c.sair));
        EXPECT_EQ(preview.AdrockComboBox1->itemText(0), QString::fromUtf8(c.larguraPagina));

        TF_MensagemPadrao mensagem;
        EXPECT_EQ(mensagem.windowTitle(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(mensagem.btnSim->text(), QString::fromUtf8(c.sim));

        TF_Erro erro;
        EXPECT_EQ(erro.Copiarinformaestcnicas1->text(), QString::fromUtf8(c.copiar));
    }
}

// Starting and stopping follow the translated caption of the start button.
TEST_F(Traducao, IniciarEPararEmIngles)
{
    dataModule.module().setActiveLanguage(3);
    TF_ProducaoAutomatizada form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Automated Production - Scale/Serial Reader Connection"));
    form.DBLookupComboBox1->setCurrentIndex(form.DBLookupComboBox1->findData(qlonglong(102)));
    ASSERT_TRUE(form.pnInicio->isEnabled());
    form.btnInicioClick();
    ASSERT_TRUE(form.emExecucao());
    EXPECT_EQ(form.btnInicio->text(), QStringLiteral("Stop"));
    form.btnInicioClick();
    EXPECT_FALSE(form.emExecucao());
    EXPECT_EQ(form.btnInicio->text(), QStringLiteral("Start"));
}

} // namespace
