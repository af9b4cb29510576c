#include "forms/form5.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

namespace {

bool insideItemView(const QWidget *widget)
{
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(parent))
            return true;
    return false;
}

// Enter on a data grid walks its columns, wrapping to the first one.
void moveToNextColumn(QTableView *grid)
{
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid())
        return;
    const int columns = grid->model()->columnCount(current.parent());
    int column = current.column();
    for (int tried = 0; tried < columns; ++tried) {
        column = (column + 1) % columns;
        if (!grid->isColumnHidden(column))
            break;
    }
    grid->setCurrentIndex(current.siblingAtColumn(column));
}

} // namespace

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    setPalette(palette);

    B_Sair = AddToolButton(QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"),
                           style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Sair->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; }"));
    connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });

    PopupMenu3 = new QMenu(this);
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    // The menu's shortcut works anywhere on the screen, not only with the menu up.
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu3->popup(mapToGlobal(pos)); });

    qApp->installEventFilter(this);

    // Creation of a screen can be slow; let what is already queued (painting
    // of the window underneath, pending input) run first.
    QCoreApplication::processEvents();
}

void TF_Single_Form5::B_SairClick()
{
    close();
}

void TF_Single_Form5::Sair1Click()
{
    B_Sair->click();
}

bool TF_Single_Form5::FormKeyPress(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QWidget *focused = focusWidget();
    if (!focused)
        return false;
    if (auto *grid = qobject_cast<QTableView *>(focused)) {
        moveToNextColumn(grid);
        return false;
    }
    if (qobject_cast<QPlainTextEdit *>(focused) || qobject_cast<QTextEdit *>(focused) || insideItemView(focused))
        return false;
    focusNextChild();
    return true;
}

bool TF_Single_Form5::eventFilter(QObject *watched, QEvent *event)
{
    // Key preview: the key reaches the form once, at its first receiver, the
    // focused control of this window.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        QWidget *receiver = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        if (widget == receiver && widget->window() == this)
            return FormKeyPress(static_cast<QKeyEvent *>(event));
    }
    return TF_Global_Form5::eventFilter(watched, event);
}
