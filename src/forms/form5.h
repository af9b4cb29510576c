#pragma once

#include "forms/global_form5.h"

class QAction;
class QKeyEvent;
class QMenu;
class QToolButton;

// Base of the single screens: an exit button, Esc to leave through the pop-up
// menu and Enter moving between fields. The form sees every key before its
// controls do.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);

    // Screens that override these call them first.
    virtual void B_SairClick();
    virtual void Sair1Click();
    // True when the key was swallowed.
    virtual bool FormKeyPress(QKeyEvent *event);

    QToolButton *B_Sair;
    QMenu *PopupMenu3;
    QAction *Sair1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
