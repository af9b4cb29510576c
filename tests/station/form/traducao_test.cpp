#include "forms/preview.h"
#include "host/erro.h"
#include "host/mensagem_padrao.h"
#include "db/query.h"
#include "station/log/grade_producao.h"
#include "station/form/mensagem_grade.h"
#include "station/log/relatorio_erros.h"
#include "station/form/producao_automatizada.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/test_database.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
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

// The texts the station shows from what it stored or was handed: the grid's
// reasons (code first, the stored text kept for the tooltip), the row for
// all lines, the error table's rows and the label run's printer messages.
TEST_F(Traducao, TextosGuardadosMostradosNoIdiomaDoHost)
{
    const QString servidor = QStringLiteral("ERROR_9999: Erro geral-could not connect to server: Connection refused\n"
                                            "\tIs the server running locally and accepting connections?");
    const struct {
        int idioma;
        const char *todas, *gerado, *amostra, *inexistente, *impressao, *geral, *leitor, *descricao, *rotulo, *porta, *fila;
    } casos[] = {
        {1, "TODAS", "Gerado Lote Entrada", "ERROR_0018: Coleta de amostra não realizada!",
         "ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)", "ERROR_9992: Erro na impressão da etiqueta testeira",
         "ERROR_9999: Erro geral", "ERROR_0019: Layout de etiqueta com diferença no tamanho de caracteres permitidos.: 12345",
         "Não leitura de pré-etiqueta na balança", "CB1_Balanza = 0000000000000000000000 Peso = 12345g",
         "Problemas ao abrir conexão com a porta tcp://127.0.0.1:9 da impressora !",
         "Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo Técnico do Erro => 1030"},
        {2, "TODAS", "Lote de entrada generado", "ERROR_0018: ¡Toma de muestra no realizada!",
         "ERROR_0004: Código no generado en el encajonado (Caja no existe)", "ERROR_9992: Error en la impresión de la etiqueta testera",
         "ERROR_9999: Error general", "ERROR_0019: Layout de etiqueta con diferencia en el tamaño de caracteres permitido.: 12345",
         "Pre-etiqueta no leída en la balanza", "CB1_Balanza = 0000000000000000000000 Peso = 12345g",
         "¡Problemas al abrir la conexión con el puerto tcp://127.0.0.1:9 de la impresora!",
         "¡Problemas al añadir la impresión a la cola de impresión!\r\rCódigo técnico del error => 1030"},
        {3, "ALL", "Entry lot created", "ERROR_0018: Sample not collected!",
         "ERROR_0004: Code not generated at boxing (Box does not exist)", "ERROR_9992: Error printing the box label",
         "ERROR_9999: General error", "ERROR_0019: Label layout differs from the allowed character length.: 12345",
         "Pre-label not read at the scale", "CB1_Scale = 0000000000000000000000 Weight = 12345g",
         "Problems opening the connection to printer port tcp://127.0.0.1:9!",
         "Problems adding the print job to the print queue!\r\rTechnical error code => 1030"},
    };
    fixture.exec(QStringLiteral("delete from talvo_pcp.producao_automatica where data_criacao >= '2001-03-21' and data_criacao < '2001-03-22';"
                                "insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, data_criacao, mensagem_erro) "
                                "values (nextval('talvo_pcp.sq_producao_automatica'), 102, '2001-03-21 08:00:00', '%1')")
                     .arg(servidor));
    QStringList descricoesPortugues;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.idioma);
        dataModule.module().setActiveLanguage(c.idioma);
        const QString gerado = TextoDaMensagemNaGrade(QStringLiteral("Gerado Lote Entrada"));
        EXPECT_EQ(gerado, QString::fromUtf8(c.gerado));
        EXPECT_EQ(TextoDaMensagemNaGrade(QStringLiteral("ERROR_0018: Coleta de amostra não realizada!")), QString::fromUtf8(c.amostra));
        EXPECT_EQ(TextoDaMensagemNaGrade(QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)")),
                  QString::fromUtf8(c.inexistente));
        EXPECT_EQ(TextoDaMensagemNaGrade(QStringLiteral("ERROR_9992: Erro na impressão da etiqueta testeira")), QString::fromUtf8(c.impressao));
        EXPECT_EQ(TextoDaMensagemNaGrade(QStringLiteral("ERROR_0019: Layout de etiqueta com diferença no tamanho de caracteres permitidos.: 12345")),
                  QString::fromUtf8(c.leitor));
        // A text the station does not know shows as stored, on one line.
        EXPECT_EQ(TextoDaMensagemNaGrade(QStringLiteral("Falha\r\nnova")), QStringLiteral("Falha nova"));

        // The grid of a day with one general error: the cell says so in the
        // operator's language, the server's text is in the tooltip.
        TF_ProducaoAutomatizada form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.DBLookupComboBox1->itemText(form.DBLookupComboBox1->findData(qlonglong(0))), QString::fromUtf8(c.todas));
        form.DBLookupComboBox1->setCurrentIndex(form.DBLookupComboBox1->findData(qlonglong(102)));
        form.cxDateEdit1->setDate(QDate(2001, 3, 21));
        form.btnatualizarClick();
        ASSERT_EQ(form.grade->rowCount(), 1);
        const QModelIndex motivo = form.grade->index(0, TGradeProducaoModel::colunaMensagem);
        EXPECT_EQ(form.grade->data(motivo).toString(), QString::fromUtf8(c.geral));
        EXPECT_EQ(form.grade->data(motivo, Qt::ToolTipRole).toString(), servidor);

        db::Query Q_ListError;
        prepararQ_ListError(Q_ListError);
        Q_ListError.open();
        EXPECT_EQ(Q_ListError.fieldByName(QStringLiteral("DESCRICAO")).asString(), QString::fromUtf8(c.descricao));
        EXPECT_EQ(Q_ListError.fieldByName(QStringLiteral("LABEL1")).asString(), QString::fromUtf8(c.rotulo));
        // Every description of the table has its translation.
        QStringList descricoes;
        for (Q_ListError.first(); !Q_ListError.eof(); Q_ListError.next())
            descricoes.append(Q_ListError.fieldByName(QStringLiteral("DESCRICAO")).asString());
        if (c.idioma == 1)
            descricoesPortugues = descricoes;
        ASSERT_EQ(descricoes.size(), descricoesPortugues.size());
        for (int i = 0; c.idioma != 1 && i < descricoes.size(); ++i)
            EXPECT_NE(descricoes[i], descricoesPortugues[i]) << "untranslated";

        // The label run's messages, with the printer's port and the queue's error number kept.
        MostraMensagemPadrao(QStringLiteral("Problemas ao abrir conexão com a porta tcp://127.0.0.1:9 da impressora !"), 20, false);
        MostraMensagemPadrao(QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo Técnico do Erro => 1030"), 9, false);
        ASSERT_EQ(dialogs.dialogs.size(), 2);
        EXPECT_EQ(dialogs.dialogs[0].text, QString::fromUtf8(c.porta));
        EXPECT_EQ(dialogs.dialogs[1].text, QString::fromUtf8(c.fila));
        dialogs.dialogs.clear();
    }
}

} // namespace
