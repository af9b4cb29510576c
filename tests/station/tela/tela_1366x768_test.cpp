#include "station/form/producao_automatizada.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/test_database.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QRect naTela(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// A plant PC with a 1366 x 768 screen: the station opens maximised and every
// control, the start button above all, stays on the screen.
TEST(Tela1366x768, FormularioCabeNaTelaComOBotaoIniciar)
{
    QScreen *tela = QGuiApplication::primaryScreen();
    ASSERT_EQ(tela->geometry(), QRect(0, 0, 1366, 768)) << "the test needs its 1366 x 768 offscreen screen";

    testsupport::carregarPlantaDemo();
    qputenv("ClientName", "ESTACAO-DEMO");
    BoundDataModule dataModule;
    DialogRecorder dialogs;
    TF_ProducaoAutomatizada form;
    // The form's own size before it is maximised.
    EXPECT_EQ(form.size(), QSize(1137, 634));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.isMaximized());
    QTRY_VERIFY(tela->availableGeometry().contains(form.frameGeometry()));

    const QRect area = tela->availableGeometry();
    const QList<const QWidget *> controles = {form.btnInicio,   form.edtprogresso, form.DBLookupComboBox1,
                                              form.cxDateEdit1, form.edtestacao,   form.cxGrid1};
    for (const QWidget *controle : controles) {
        EXPECT_TRUE(area.contains(naTela(controle))) << controle->metaObject()->className() << " at "
                                                     << naTela(controle).x() << "," << naTela(controle).y() << " "
                                                     << controle->width() << "x" << controle->height();
    }
    EXPECT_EQ(form.btnInicio->size(), QSize(124, 50));
    EXPECT_EQ(form.edtprogresso->height(), 47);
    // The whole form also fits the client area it is designed for.
    EXPECT_LE(form.minimumSizeHint().width(), 1137);
    EXPECT_LE(form.minimumSizeHint().height(), 634);
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
    qunsetenv("ClientName");
}

} // namespace
