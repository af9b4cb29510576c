#pragma once

#include <QLineEdit>
#include <functional>

// A single-line edit for numbers: plain text while focused, the formatted
// value otherwise; keys that cannot make a number beep and are dropped.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget *parent = nullptr);

    Qt::Alignment Alignment() const { return alignment(); }
    void setAlignment(Qt::Alignment alignment) { QLineEdit::setAlignment(alignment); }
    int Decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);
    double MaxValue = 0;
    double MinValue = 0;
    double Value() const;
    void setValue(double value);
    // Called when the box is left with a value out of range; without it the box beeps.
    std::function<void(TNumEdit &)> OnOutOfRange;

    // The text painted while the box does not have the focus.
    QString PaintedText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString fixedText(double value) const;
    bool allSelected() const;
    bool outOfRange() const;
    // Applies the typing rules to one character (Backspace when backspace is set).
    void typeCharacter(QChar key, bool backspace);

    int m_decimals = 2;
    bool m_showSeparator = true;
    bool m_selectOnClick = false;
};
