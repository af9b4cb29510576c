// Three boxes of line 102 whose labels failed today; the supervisor presses
// "Reimprimir" with the printer back. Two labels print; the third box's
// label was made with layout 99, since deleted, and fails again. In each of
// the host's languages the status line counts both, the two printed rows
// turn green as printed, and the third stays red and offered with its reason.
// With TALVO_SCREENSHOT_DIR set, the form is saved there as
// station-reprint-1366x768-<pt|es|en>.png.
#include "formulario_na_tela.h"
#include "host/mensagem_padrao.h"
#include "host/texto_controle.h"
#include "station/form/producao_automatizada.h"
#include "station/log/grade_producao.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/test_database.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr qint64 primeiroLote = 9200001;

class ReimpressaoNaTela : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }
    void SetUp() override
    {
        qputenv("ClientName", "ESTACAO-DEMO");
        ASSERT_TRUE(dataModule.usarTraducaoDemo());
        fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO'")
                         .arg(pasta.filePath(QStringLiteral("impressora.zpl"))));
        fixture.exec(QStringLiteral(
            "delete from talvo_pcp.producao_automatica where id_lote_entrada between 9200001 and 9200003;"
            "delete from talvo_pcp.lote_entrada where id_lote_entrada between 9200001 and 9200003;"
            "insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, codigo_empresa, amostra, data_criacao) "
            "select n, 'TOR' || (n - 1029000), 102, 1001, 1, 'N', current_date from generate_series(1029101, 1029103) n on conflict do nothing;"
            "insert into talvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tara_total, quantidade, "
            "data_validade, data_impressa, id_linha_producao, id_idioma, data_etiqueta) "
            "select 9200000 + n, '0009' || (1020 + n), trunc(sysdate()), 1001, 11.5 + n / 10.0, 0.5, 5, trunc(sysdate()) + interval '90 days', trunc(sysdate()), 102, 1, sysdate() "
            "from generate_series(1, 3) n;"
            "insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao, data_criacao, string_plc, mensagem_erro) "
            "select nextval('talvo_pcp.sq_producao_automatica'), 102, 1029100 + n, 9200000 + n, trunc(sysdate()), sysdate(), '', m "
            "from generate_series(1, 3) n, (values (1, 'Gerado Lote Entrada'), (2, 'ERROR_9992: Erro na impressão da etiqueta testeira')) v(o, m) order by n, o;"
            // The third box's product has lost its layout too: nothing to fall back on.
            "insert into talvo_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp) values (599, 'Sem layout', 10, 99) on conflict do nothing;"
            "insert into talvo_ven.produto select (jsonb_populate_record(null::talvo_ven.produto, to_jsonb(p) || "
            "'{\"sequencial_produto\": 1099, \"codigo_produto\": \"1099\", \"codigo_material\": 599}')).* "
            "from talvo_ven.produto p where sequencial_produto = 1001 on conflict do nothing;"
            "update talvo_pcp.lote_entrada set sequencial_produto = 1099 where id_lote_entrada = 9200003;"
            "insert into talvo_pcp.pedido_etiqueta_caixa (id_lote_entrada, pedido) values "
            "(9200003, '{\"numeroCaixa\": \"00091023\", \"idLayoutImpressao\": 99, \"pesoLiquido\": 11.8, \"sequencialProduto\": 1099}') "
            "on conflict (id_lote_entrada) do update set pedido = excluded.pedido"));
    }
    void TearDown() override { qunsetenv("ClientName"); }

    // The lot entry of a grid row's log id.
    qint64 loteDaLinha(const TF_ProducaoAutomatizada &form, int linha)
    {
        return fixture.scalar(QStringLiteral("select id_lote_entrada from talvo_pcp.producao_automatica where id_producao_automatica = %1")
                                  .arg(form.grade->idDaLinha(linha)))
            .toLongLong();
    }
    bool falhou(const TF_ProducaoAutomatizada &form, int linha)
    {
        return fixture.scalar(QStringLiteral("select mensagem_erro from talvo_pcp.producao_automatica where id_producao_automatica = %1")
                                  .arg(form.grade->idDaLinha(linha)))
            .startsWith(QLatin1String("ERROR_9992"));
    }

    QTemporaryDir pasta;
    BoundDataModule dataModule;
    testsupport::Connection fixture;
    DialogRecorder dialogs;
};

TEST_F(ReimpressaoNaTela, StatusEGradeMostramOQueFoiImpressoEmCadaIdioma)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768));
    const char *idiomas[] = {"pt", "es", "en"};
    for (const int idioma : {1, 2, 3}) {
        SCOPED_TRACE(idioma);
        // Every language starts from the same three failed labels.
        fixture.exec(QStringLiteral("update talvo_pcp.lote_entrada set segunda_via = 0 where id_lote_entrada between 9200001 and 9200003;"
                                    "delete from talvo_pcp.segunda_via where id_lote_entrada between 9200001 and 9200003"));
        dataModule.module().setActiveLanguage(idioma);
        TF_ProducaoAutomatizada form;
        ASSERT_NO_FATAL_FAILURE(mostrarNaLinha102(form));
        form.cxDateEdit1->setDate(QDate::currentDate());
        QCoreApplication::processEvents();

        form.SelecionarEtiquetasComFalha();
        const ResultadoReimpressao resultado = form.btnReimprimirClick();
        ASSERT_EQ(resultado.caixas.size(), 3);
        EXPECT_EQ(resultado.contar(ReimpressaoCaixa::Resultado::Impressa), 2);
        EXPECT_EQ(form.edtprogresso->text(),
                  TextoControle(QStringLiteral("Reimpressas %1 de %2 etiquetas, %3 com falha")).arg(2).arg(3).arg(1));
        if (idioma != 1) {
            EXPECT_FALSE(form.edtprogresso->text().startsWith(QLatin1String("Reimpressas"))) << "untranslated";
        }

        const TGradeProducaoModel &grade = *form.grade;
        QSet<qint64> impressas, oferecidas;
        for (int linha = 0; linha < grade.rowCount(); ++linha) {
            const qint64 lote = loteDaLinha(form, linha);
            if (lote < primeiroLote || lote > primeiroLote + 2 || !falhou(form, linha))
                continue;
            const QModelIndex mensagem = grade.index(linha, TGradeProducaoModel::colunaMensagem);
            const QString texto = grade.data(mensagem).toString();
            const QColor cor = grade.data(mensagem, Qt::BackgroundRole).value<QColor>();
            if (lote == primeiroLote + 2) {
                // Still offered, with the reason in its row.
                EXPECT_TRUE(texto.startsWith(TextoControle(QStringLiteral("Não reimpressa")) + QStringLiteral(": "))) << qPrintable(texto);
                EXPECT_TRUE(texto.endsWith(MensagemNoIdiomaDoOperador(QStringLiteral("Verifique a existência do Layout Informado(99)!")))) << qPrintable(texto);
                EXPECT_EQ(cor, QColor(255, 117, 117));
                if (form.cxGrid1->selectionModel()->isRowSelected(linha))
                    oferecidas.insert(lote);
            } else {
                EXPECT_EQ(texto, TextoControle(SegundaViaImpressa));
                EXPECT_EQ(cor, corSegundaViaImpressa);
                impressas.insert(lote);
            }
            if (idioma != 1) {
                EXPECT_FALSE(texto.startsWith(QLatin1String("Não reimpressa")) || texto == SegundaViaImpressa) << "untranslated";
            }
        }
        EXPECT_EQ(impressas, QSet<qint64>({primeiroLote, primeiroLote + 1}));
        // The reason whole beside the legend, whatever the grid's column shows of it.
        const QLabel &falhas = *form.lblFalhasReimpressao;
        EXPECT_TRUE(falhas.isVisible());
        EXPECT_EQ(falhas.text(), QStringLiteral("00091023: ") + MensagemNoIdiomaDoOperador(QStringLiteral("Verifique a existência do Layout Informado(99)!")));
        if (idioma != 1) {
            EXPECT_FALSE(falhas.text().contains(QLatin1String("existência"))) << "untranslated";
        }
        EXPECT_LE(QFontMetrics(falhas.font()).horizontalAdvance(falhas.text()), falhas.contentsRect().width());
        EXPECT_EQ(oferecidas, QSet<qint64>({primeiroLote + 2}));

        // A refresh keeps what was printed as printed.
        form.btnatualizarClick();
        int verdes = 0;
        for (int linha = 0; linha < grade.rowCount(); ++linha) {
            if (grade.data(grade.index(linha, TGradeProducaoModel::colunaMensagem), Qt::BackgroundRole).value<QColor>() == corSegundaViaImpressa)
                ++verdes;
        }
        EXPECT_GE(verdes, 2);

        const QString pastaImagens = qEnvironmentVariable("TALVO_SCREENSHOT_DIR");
        if (!pastaImagens.isEmpty()) {
            const QString arquivo = QDir(pastaImagens).filePath(QStringLiteral("station-reprint-1366x768-%1.png").arg(QLatin1String(idiomas[idioma - 1])));
            EXPECT_TRUE(form.grab().save(arquivo)) << qPrintable(arquivo);
        }
        form.close();
    }
    for (const auto &d : dialogs.dialogs) {
        // The missing layout is told to the operator as well.
        EXPECT_TRUE(d.text.contains(QStringLiteral("(99)"))) << qPrintable(d.text);
    }
}

} // namespace
