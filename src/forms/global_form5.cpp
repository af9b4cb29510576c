#include "forms/global_form5.h"

#include <QFrame>
#include <QIcon>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame *whitePanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

} // namespace

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setFixedSize(398, 210);

    auto *formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);

    Panel_ToolBar = whitePanel(this);
    Panel_ToolBar->setFixedHeight(37);
    auto *toolBarLayout = new QVBoxLayout(Panel_ToolBar);
    toolBarLayout->setContentsMargins(0, 0, 0, 0);
    toolBarLayout->setSpacing(0);

    Panel_TopToolBar = whitePanel(Panel_ToolBar);
    Panel_TopToolBar->setFixedHeight(5);
    toolBarLayout->addWidget(Panel_TopToolBar);

    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setFixedHeight(30);
    ToolBar1->setMovable(false);
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; }"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBarLayout->addWidget(ToolBar1);
    toolBarLayout->addStretch();

    Panel_Separator_1 = whitePanel(ToolBar1);
    Panel_Separator_1->setFixedWidth(1);
    ToolBar1->addWidget(Panel_Separator_1);

    Bevel_Panel = new QFrame(this);
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setFixedHeight(3);

    formLayout->addWidget(Panel_ToolBar);
    formLayout->addWidget(Bevel_Panel);
    ClientLayout = new QVBoxLayout;
    ClientLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addLayout(ClientLayout, 1);
}

QToolButton *TF_Global_Form5::AddToolButton(const QString &caption, const QString &hint, const QIcon &icon)
{
    auto *button = new QToolButton(ToolBar1);
    button->setText(caption);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setIcon(icon);
    button->setIconSize(QSize(12, 12));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(false);
    button->setFixedSize(70, 26);
    ToolBar1->addWidget(button);
    return button;
}
