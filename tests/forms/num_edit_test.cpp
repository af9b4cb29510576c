/*
 * Checks the number box from the keyboard inwards: which keys it accepts, what text and caret they
 * leave, how the text is read as a number, and how it looks with and without the focus. A refused
 * key shows up as a beep, so the tests compare the platform's running beep counter before and
 * after typing. The fixture puts a second control beside the box so that the focus can leave it,
 * which is when the range is checked.
 */
#include "forms/num_edit.h"
#include "platform/beep.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A window with the box and one more control to leave it for.
class NumEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new TNumEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Tests start with the focus in the box; the value and range tests rely on this.
        edit->setFocus();
    }
    QWidget window;
    TNumEdit *edit;
    QLineEdit *other;
};

// One run of keys from a given text and caret, with the text, caret and number of beeps it must
// leave. For example, a comma typed at caret 1 of 12345 with two decimals splits it into 1 and
// 2345, the decimals are cut to 23, and the result is 1,23 with the caret at 2, just after the
// comma.
struct TypingCase {
    const char *name;
    int decimals;
    const char *text;
    int caret;  // -1: all selected
    const char *keys;  // '\b' is Backspace
    const char *expectedText;
    int expectedCaret;
    int expectedBeeps;
};

// The workstation's decimal separator is the comma (pt_BR).
const TypingCase typingCases[] = {
    {"digit after complete decimals at the end", 2, "1,25", 4, "3", "1,25", 4, 1},
    {"digit inside complete decimals keeps their count", 2, "1,25", 3, "9", "1,29", 4, 0},
    {"backspace after complete decimals", 2, "1,25", 4, "\b", "1,2", 3, 0},
    {"minus turns positive negative", 2, "30", 2, "-", "-30", 3, 0},
    {"minus twice gives the number back", 2, "30", 2, "--", "30", 2, 0},
    {"minus leaves zero alone", 2, "0", 1, "-", "0", 1, 0},
    {"minus over all the text is typed", 2, "30", -1, "-", "-", 1, 0},
    {"key in front of the minus sign", 2, "-30", 0, "5", "-30", 0, 1},
    {"letter", 2, "12", 2, "a", "12", 2, 1},
    {"full stop becomes the separator", 2, "12", 2, ".", "12,", 3, 0},
    {"second separator jumps after the first", 2, "12,50", 1, ",", "12,50", 3, 0},
    {"separator cuts what would be too many decimals", 2, "12345", 1, ",", "1,23", 2, 0},
    {"separator without decimals", 0, "12", 2, ",", "12", 2, 1},
    {"digits replace all the text", 2, "12,00", -1, "7", "7", 1, 0},
};

TEST_F(NumEditTest, TypingRules)
{
    for (const TypingCase &c : typingCases) {
        SCOPED_TRACE(c.name);
        edit->setDecimals(c.decimals);
        edit->setText(QString::fromUtf8(c.text));
        if (c.caret < 0)
            edit->selectAll();
        else
            edit->setCursorPosition(c.caret);
        // The counter runs on across cases, so each case compares with its own starting value.
        const int beeps = platform::beepCount();
        for (const char *key = c.keys; *key; ++key) {
            if (*key == '\b')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClicks(edit, QString(QLatin1Char(*key)));
        }
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.expectedText));
        EXPECT_EQ(edit->cursorPosition(), c.expectedCaret);
        EXPECT_EQ(platform::beepCount() - beeps, c.expectedBeeps);
    }
}

// Only the clipboard keys pass; select all, undo and redo beep and change nothing.
TEST_F(NumEditTest, ControlKeysOtherThanTheClipboardBeep)
{
    edit->setDecimals(2);
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Z, Qt::Key_Y}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        edit->setText(QStringLiteral("12,50"));
        edit->setCursorPosition(2);
        // Typing at caret 2 turns 12,50 into 123,50 and gives undo something to take back; if
        // Ctrl+Z got through, the text would change.
        QTest::keyClicks(edit, QStringLiteral("3"));
        ASSERT_EQ(edit->text(), QStringLiteral("123,50"));
        const int beeps = platform::beepCount();
        QTest::keyClick(edit, key, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QStringLiteral("123,50"));
        EXPECT_FALSE(edit->hasSelectedText());
        EXPECT_EQ(platform::beepCount() - beeps, 1);
    }
    const int beeps = platform::beepCount();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("123,50"));
    // Moving the caret to the end drops the selection, so Ctrl+X has nothing to cut; what counts
    // here is that it does not beep.
    edit->setCursorPosition(6);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(platform::beepCount(), beeps);
}

TEST_F(NumEditTest, ValueReadsDigitsFirstSeparatorAndSign)
{
    // Full stops are skipped and the first comma starts the decimals; later commas are skipped
    // too, so 1,2,3 reads as 1.23. Texts without a digit read as zero.
    const struct {
        const char *text;
        double value;
    } cases[] = {{"1.234,5", 1234.5}, {"-12,5", -12.5}, {"1,2,3", 1.23}, {"", 0}, {"-", 0}, {",", 0}};
    for (const auto &c : cases) {
        edit->setText(QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(edit->Value(), c.value) << c.text;
    }
}

TEST_F(NumEditTest, FocusedTextIsFixedAndSelectedUnfocusedIsPainted)
{
    edit->setValue(1234.56);
    // The box has the focus here, so its text carries no thousands separator, while the painted
    // form does: 1234,56 against 1.234,56.
    EXPECT_EQ(edit->text(), QStringLiteral("1234,56"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(edit->PaintedText(), QStringLiteral("1.234,56"));
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->PaintedText(), QStringLiteral("1234,56"));
    // Changing the decimals rewrites the text at once and rounds it: 1234,56 becomes 1235.
    edit->setDecimals(0);
    EXPECT_EQ(edit->text(), QStringLiteral("1235"));

    // Set without the focus, 7,6 has more decimals than the zero allowed. The click that brings
    // the focus back rounds it to 8, and the whole text must stay selected although a click
    // normally places the caret.
    other->setFocus();
    edit->setText(QStringLiteral("7,6"));
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("8"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("8"));
}

TEST_F(NumEditTest, ValueOutOfRangeKeepsTheFocus)
{
    edit->MinValue = 1;
    edit->MaxValue = 10;
    edit->setValue(11);
    const int beeps = platform::beepCount();
    QTest::keyClick(edit, Qt::Key_Tab);
    // Lets pending events run, so that a focus change still in the queue is done before the check.
    QApplication::processEvents();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(platform::beepCount() - beeps, 1);

    int calls = 0;
    // With a handler set, the box calls it in place of beeping: the beep difference stays at the 1
    // from the first Tab, and the focus is still held.
    edit->OnOutOfRange = [&](TNumEdit &) { ++calls; };
    QTest::keyClick(edit, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(platform::beepCount() - beeps, 1);
    EXPECT_TRUE(edit->hasFocus());

    // The limits belong to the range, so 10 with a maximum of 10 lets the focus go.
    edit->setValue(10);
    QTest::keyClick(edit, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(other->hasFocus());
}

} // namespace
