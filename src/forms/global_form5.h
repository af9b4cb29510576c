#pragma once

#include <QDialog>

class QFrame;
class QIcon;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// The common frame of the product line's record and report screens: a white
// tool bar across the top; the screen's own content goes below it.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QFrame *Panel_ToolBar;
    QFrame *Panel_TopToolBar;
    QToolBar *ToolBar1;
    QFrame *Panel_Separator_1;
    QFrame *Bevel_Panel;

protected:
    // A button of the tool bar's common size, appended at its end.
    QToolButton *AddToolButton(const QString &caption, const QString &hint, const QIcon &icon);
    // Where a screen places its own widgets, under the tool bar.
    QVBoxLayout *ClientLayout;
};
