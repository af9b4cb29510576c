#include "db/query.h"
#include "forms/report/report.h"
#include "forms/report/report_output.h"
#include "station/form/producao_automatizada.h"
#include "station/log/relatorio_erros.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/pdf_text.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(TabelaErros, ListaOsTrintaCodigosNaOrdem)
{
    BoundDataModule dataModule;
    db::Query Q_ListError;
    prepararQ_ListError(Q_ListError);
    Q_ListError.open();
    ASSERT_EQ(Q_ListError.recordCount(), 30);
    EXPECT_EQ(Q_ListError.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("ERROR_0001"));
    EXPECT_EQ(Q_ListError.fieldByName(QStringLiteral("LABEL2")).asString(), QStringLiteral("0000000000000000000000%12345g"));
    Q_ListError.moveTo(29);
    EXPECT_EQ(Q_ListError.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("ERROR_9999"));
    EXPECT_EQ(Q_ListError.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("Erro geral"));

    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("erros.pdf"));
    ASSERT_TRUE(report::writePdf(relatorioTabelaErros(Q_ListError, QImage()), pdf));
    const QString texto = testsupport::pdfText(pdf);
    for (const char *esperado : {"Tabela de Erros do PLC / ERP", "Código DataMatrix", "ERROR_0017", "ERROR_9998",
                                 "Vandrelo - Sistemas Coperativos", "CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 00000g"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(texto.contains(QLatin1String("ERROR_0023")));

    // The header names two columns, the sample codes and the description.
    QStringList legendas;
    for (const report::Element &elemento : relatorioTabelaErros(Q_ListError, QImage()).header.elements) {
        if (elemento.kind == report::Element::Kind::Text && elemento.content == report::Content::Text)
            legendas.append(elemento.text);
    }
    EXPECT_EQ(legendas, (QStringList{QStringLiteral("Tabela de Erros do PLC / ERP"), QStringLiteral("Descrição do Erro"),
                                     QStringLiteral("Código DataMatrix")}));
}

TEST(TabelaErros, BotaoMostraORelatorioNaVisualizacao)
{
    testsupport::carregarPlantaDemo();
    BoundDataModule dataModule;
    DialogRecorder dialogs;
    TF_ProducaoAutomatizada form;
    form.btnTabelaErrosClick();
    ASSERT_EQ(dialogs.dialogs.size(), 1);
    EXPECT_EQ(dialogs.dialogs[0].kind, QStringLiteral("preview"));
}

} // namespace
