#include "forms/num_edit.h"

#include "platform/beep.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

QChar decimalSeparator()
{
    return QLocale().decimalPoint().at(0);
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Focus moves between controls of the window; a window losing activation or a
// menu opening is not a departure from the box.
bool leavesForAnotherControl(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

QString TNumEdit::fixedText(double value) const
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', m_decimals);
}

void TNumEdit::setDecimals(int decimals)
{
    const double value = Value();
    m_decimals = decimals;
    setValue(value);
}

void TNumEdit::setShowSeparator(bool show)
{
    m_showSeparator = show;
    update();
}

double TNumEdit::Value() const
{
    const QString current = text();
    const QChar separator = decimalSeparator();
    QString kept;
    bool separatorKept = false;
    for (const QChar c : current) {
        if (isDigit(c)) {
            kept += c;
        } else if (c == separator && !separatorKept) {
            kept += QLatin1Char('.');
            separatorKept = true;
        }
    }
    bool ok = false;
    const double value = kept.toDouble(&ok);
    if (!ok)
        return 0;
    return current.startsWith(QLatin1Char('-')) ? -value : value;
}

void TNumEdit::setValue(double value)
{
    setText(fixedText(value));
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::PaintedText() const
{
    if (!m_showSeparator)
        return fixedText(Value());
    return QLocale().toString(Value(), 'f', m_decimals);
}

bool TNumEdit::allSelected() const
{
    return hasSelectedText() && selectedText().length() == text().length();
}

bool TNumEdit::outOfRange() const
{
    if (MaxValue == 0 && MinValue == 0)
        return false;
    const double value = Value();
    return value > MaxValue || value < MinValue;
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste) ||
        event->matches(QKeySequence::Cut)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Any other Ctrl+letter (select all, undo, redo) would type a control
    // character: refused like every character that is not accepted.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (modifiers == Qt::ControlModifier && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
        platform::beep();
        return;
    }
    const bool backspace = event->key() == Qt::Key_Backspace;
    const QString typed = event->text();
    // Keys that type nothing (caret movement, Delete, Enter) keep their usual meaning.
    if (!backspace && (typed.isEmpty() || !typed.at(0).isPrint())) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    typeCharacter(backspace ? QChar() : typed.at(0), backspace);
}

void TNumEdit::typeCharacter(QChar key, bool backspace)
{
    const QChar separator = decimalSeparator();
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = separator;
    const bool minus = key == QLatin1Char('-');
    const bool isSeparator = !backspace && key == separator;
    if (!(backspace || minus || isSeparator || isDigit(key)) || (isSeparator && m_decimals == 0)) {
        platform::beep();
        return;
    }

    const QString current = text();
    const int caret = cursorPosition();
    if (caret == 0 && !hasSelectedText() && current.startsWith(QLatin1Char('-'))) {
        platform::beep();
        return;
    }

    if (minus && !allSelected()) {
        if (current.startsWith(QLatin1Char('-'))) {
            setText(current.mid(1));
            setCursorPosition(caret - 1);
        } else if (Value() != 0) {
            setText(QLatin1Char('-') + current);
            setCursorPosition(caret + 1);
        }
        return;
    }

    const int separatorAt = current.indexOf(separator);
    if (isSeparator) {
        if (separatorAt >= 0 && !allSelected()) {
            setCursorPosition(separatorAt + 1);
            return;
        }
        if (current.length() - caret > m_decimals) {
            setText(current.left(caret + m_decimals));
            setCursorPosition(caret);
        }
        insert(QString(separator));
        return;
    }

    if (!backspace && !hasSelectedText() && separatorAt >= 0 && caret > separatorAt &&
        current.length() - separatorAt - 1 >= m_decimals) {
        if (caret == current.length()) {
            platform::beep();
            return;
        }
        // Keep the count of decimals: the new digit pushes the last one out.
        setText(current.left(current.length() - 1));
        setCursorPosition(caret);
    }

    if (backspace)
        QLineEdit::backspace();
    else
        insert(QString(key));
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    setText(fixedText(Value()));
    selectAll();
    m_selectOnClick = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (m_selectOnClick) {
        m_selectOnClick = false;
        selectAll();
    }
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    update();
    if (!leavesForAnotherControl(event->reason()) || !outOfRange())
        return;
    if (OnOutOfRange)
        OnOutOfRange(*this);
    else
        platform::beep();
    // Focus cannot be refused while it is moving; take it back right after.
    QMetaObject::invokeMethod(
        this,
        [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        },
        Qt::QueuedConnection);
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    // Same text margins as the edit itself (2 pixels inside its contents).
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                           .marginsRemoved(textMargins())
                           .adjusted(2, 0, -2, 0);
    painter.setPen(isEnabled() ? palette().color(QPalette::Text) : QColor(Qt::gray));
    painter.drawText(area, int(alignment()), PaintedText());
}
