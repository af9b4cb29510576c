/*
 * Drives a small window derived from the base form with simulated keys and checks what the base
 * adds to any screen: the tool bar with its exit button, Enter as a way to move on, and Esc to
 * close. The fixture shows and activates the window before each test, because the focus checks
 * depend on an active window. Single-line boxes, a multi-line text and a grid are covered apart,
 * since Enter acts differently in each.
 */
#include "forms/form5.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class Screen : public TF_Single_Form5 {
public:
    Screen()
    {
        // Qt's default tab order follows creation order, so first, second and memo are created in
        // the order the Enter test expects the focus to move.
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        memo = new QPlainTextEdit(this);
        model.setRowCount(2);
        model.setColumnCount(3);
        grid = new QTableView(this);
        grid->setModel(&model);
        // Keeps the grid from opening a cell editor, which would take the focus and the Enter key
        // away from it.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (QWidget *widget : std::initializer_list<QWidget *>{first, second, memo, grid})
            ClientLayout->addWidget(widget);
    }
    QLineEdit *first;
    QLineEdit *second;
    QPlainTextEdit *memo;
    QStandardItemModel model;
    QTableView *grid;
};

class BaseForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen.show();
        QApplication::setActiveWindow(&screen);
        // QApplication::focusWidget() is null while no window of the application is active, so a
        // failed wait ends the test here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    }
    Screen screen;
};

TEST_F(BaseForm, FrameAndExitButton)
{
    EXPECT_EQ(screen.Panel_ToolBar->height(), 37);
    EXPECT_EQ(screen.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(screen.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(screen.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    screen.B_Sair->click();
    EXPECT_FALSE(screen.isVisible());
}

TEST_F(BaseForm, EnterInSingleLineEditMovesOnAndTypesNothing)
{
    screen.first->setFocus();
    QTest::keyClick(screen.first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen.second);
    EXPECT_TRUE(screen.first->text().isEmpty());
    // The keypad's Enter is a different key code from Return, so both are tried.
    QTest::keyClick(screen.second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), screen.memo);
}

TEST_F(BaseForm, EnterInMultiLineTextIsTyped)
{
    screen.memo->setFocus();
    QTest::keyClicks(screen.memo, QStringLiteral("a"));
    QTest::keyClick(screen.memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen.memo);
    EXPECT_EQ(screen.memo->toPlainText(), QStringLiteral("a\n"));
}

TEST_F(BaseForm, EnterOnGridWalksColumnsAndWrapsToTheFirst)
{
    screen.grid->setFocus();
    // Row 1 is the last of two and column 1 the middle of three: Return goes to column 2, then
    // back to column 0 of the same row, with the focus still in the grid.
    screen.grid->setCurrentIndex(screen.model.index(1, 1));
    QTest::keyClick(screen.grid, Qt::Key_Return);
    EXPECT_EQ(screen.grid->currentIndex(), screen.model.index(1, 2));
    QTest::keyClick(screen.grid, Qt::Key_Return);
    EXPECT_EQ(screen.grid->currentIndex(), screen.model.index(1, 0));
    EXPECT_EQ(QApplication::focusWidget(), screen.grid);
}

TEST_F(BaseForm, EscClosesFromAnyControl)
{
    for (QWidget *control : std::initializer_list<QWidget *>{screen.first, screen.memo, screen.grid}) {
        // The Esc of the previous pass closed the window, so it is shown and activated again
        // before the next control gets the focus.
        screen.show();
        QApplication::setActiveWindow(&screen);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_FALSE(screen.isVisible()) << control->metaObject()->className();
    }
}

} // namespace
