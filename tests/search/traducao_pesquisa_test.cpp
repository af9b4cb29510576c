// The search dialogs speak the host's language; the operator lists are
// translated on screen while the filter still gets its own operator.
// Portuguese is the system's own text, exactly.
#include "pesquisa_fixture.h"

#include "search/pesquisa_global.h"
#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace {

using TraducaoPesquisa = PesquisaFixture;

// Loads the demo translations and switches the language. A failed ASSERT_TRUE leaves this helper,
// not the test that called it.
void Idioma(BoundDataModule &dataModule, int idioma)
{
    ASSERT_TRUE(dataModule.usarTraducaoDemo());
    dataModule.module().setActiveLanguage(idioma);
}

// Texts are read while each dialog is open, so in the Spanish and English passes a caption set
// just once in the constructor would fail.
TEST_F(TraducaoPesquisa, DialogosNoIdiomaDoHost)
{
    // The & marks shortcut keys and the blank ending each title belongs to the text, so both are
    // compared.
    const struct {
        int idioma;
        const char *titulo, *cancela, *maiusculas, *contendo, *ativos, *selecionarTodos, *modo;
    } casos[] = {
        {1, "Pesquisa ", "&Cancela", "&Maiúsculas", "Contendo", "Ativos", "Selecionar Todos", "Modo de Pesquisa:"},
        {2, "Búsqueda ", "&Cancelar", "&Mayúsculas", "Contiene", "Activos", "Seleccionar todos", "Modo de búsqueda:"},
        {3, "Search ", "&Cancel", "&Upper case", "Contains", "Active", "Select all", "Search mode:"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.idioma);
        // The dialogs exist before the host chooses the language, as at load time.
        TF_PesquisaGlobal5 pesquisa;
        TF_PesquisaGlobal5Report relatorio;
        TF_PesquisaGlobal antiga;
        Idioma(dataModule, caso.idioma);

        QStringList codigos;
        Operador operador(pesquisa, [&] {
            EXPECT_EQ(pesquisa.windowTitle(), QString::fromUtf8(caso.titulo));
            EXPECT_EQ(pesquisa.B_Cancela->text(), QString::fromUtf8(caso.cancela));
            EXPECT_EQ(pesquisa.RadioMaiuscula->text(), QString::fromUtf8(caso.maiusculas));
            // The fourth argument of Open, 3, preselects the contains operator, shown here in the
            // chosen language.
            EXPECT_EQ(pesquisa.ComboBox2->currentText(), QString::fromUtf8(caso.contendo));
            pesquisa.Word_Search->setText(QStringLiteral("bovina"));
            pesquisa.B_Localiza->click();
            // Rows 1 and 3 do not start with "bovina", so finding them under Contiene or Contains
            // shows that the translated caption still reaches the filter as its own operator. Two
            // hits also keep the dialog open for this read.
            codigos = ColunaDaGrade(*pesquisa.DBGrid1, 0);
        });
        pesquisa.Open(PesquisaFixture::Produtos + QStringLiteral(" order by codigo"), 1, 2, 3, pgWordSearch, QString());
        EXPECT_EQ(codigos, (QStringList{QStringLiteral("1"), QStringLiteral("3")}));

        Operador marcador(relatorio, [&] {
            EXPECT_EQ(relatorio.chkAtivos->text(), QString::fromUtf8(caso.ativos));
            EXPECT_EQ(relatorio.b_SelecionarTodos->toolTip(), QString::fromUtf8(caso.selecionarTodos));
            EXPECT_EQ(relatorio.ComboBox2->currentText(), QString::fromUtf8(caso.contendo));
        });
        // The constant sel column comes first, with multiple selection switched on below.
        relatorio.parametrosPesquisa.Sql = QStringLiteral("select 0 sel, codigo, descricao, ativo from pesquisa.produto");
        relatorio.parametrosPesquisa.utilizaMultiplasSelecao = true;
        relatorio.Open();

        antiga.Query.addLine(QStringLiteral("select codigo, descricao from pesquisa.produto where upper(descricao) like :WordSearch"));
        antiga.ResultField = 1;
        antiga.WordSearch = true;
        Operador leitor(antiga, [&] { EXPECT_EQ(antiga.Label1->text(), QString::fromUtf8(caso.modo)); });
        antiga.Open();
        // Back to Portuguese, so that the next pass builds its dialogs before another language is
        // chosen and later tests find the system's own texts.
        dataModule.module().setActiveLanguage(TDataModule_Library::Portuguese);
    }
}

} // namespace
