#include "forms/preview.h"

#include "forms/num_edit.h"
#include "forms/page_scroller.h"
#include "forms/report/report_output.h"
#include "forms/report/report_renderer.h"
#include "platform/control_text.h"
#include "platform/exception_guard.h"
#include "platform/operator_dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStyle>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Steps of the scroll bar per Page Up / Page Down inside a page.
constexpr int pageKeySteps = 10;

} // namespace

TF_Preview::TF_Preview(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(platform::controlText(QStringLiteral("Visualização")));
    setWindowFlags(Qt::Window);
    setWindowState(windowState() | Qt::WindowMaximized);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // A plain row rather than a QToolBar: on a narrow screen a tool bar would
    // move the page box into its overflow menu, out of the keyboard's reach.
    ToolBar1 = new QFrame(this);
    ToolBar1->setFixedHeight(55);
    m_toolBarLayout = new QHBoxLayout(ToolBar1);
    m_toolBarLayout->setContentsMargins(2, 2, 2, 2);
    m_toolBarLayout->setSpacing(2);
    layout->addWidget(ToolBar1);

    B_Sair = addButton(platform::controlText(QStringLiteral("&Sair")), platform::controlText(QStringLiteral("Fechar a janela")),
                       style()->standardIcon(QStyle::SP_DialogCloseButton), 87);
    B_Imprime = addButton(platform::controlText(QStringLiteral("&Imprime")), platform::controlText(QStringLiteral("Imprimir o relatório")),
                          style()->standardIcon(QStyle::SP_FileIcon), 87);
    m_toolBarLayout->addSpacing(8);
    SpeedButton3 = addButton(QString(), platform::controlText(QStringLiteral("Primeira página")),
                             style()->standardIcon(QStyle::SP_MediaSkipBackward), 50);
    SpeedButton4 = addButton(QString(), platform::controlText(QStringLiteral("Página anterior")),
                             style()->standardIcon(QStyle::SP_MediaSeekBackward), 50);
    SpeedButton5 = addButton(QString(), platform::controlText(QStringLiteral("Próxima página")),
                             style()->standardIcon(QStyle::SP_MediaSeekForward), 50);
    SpeedButton6 = addButton(QString(), platform::controlText(QStringLiteral("Última página")),
                             style()->standardIcon(QStyle::SP_MediaSkipForward), 50);
    m_toolBarLayout->addSpacing(8);

    Label2 = new QLabel(platform::controlText(QStringLiteral("Paginação")), ToolBar1);
    m_toolBarLayout->addWidget(Label2);
    NumEdit1 = new TNumEdit(ToolBar1);
    NumEdit1->setToolTip(platform::controlText(QStringLiteral("Ir para a página ...")));
    NumEdit1->setAlignment(Qt::AlignCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setValue(1);
    NumEdit1->setFixedWidth(70);
    QFont bold = NumEdit1->font();
    bold.setBold(true);
    NumEdit1->setFont(bold);
    NumEdit1->installEventFilter(this);
    m_toolBarLayout->addWidget(NumEdit1);

    Label3 = new QLabel(platform::controlText(QStringLiteral("Zoom")), ToolBar1);
    m_toolBarLayout->addWidget(Label3);
    AdrockComboBox1 = new QComboBox(ToolBar1);
    AdrockComboBox1->addItems({platform::controlText(QStringLiteral("Largura da Página")), platform::controlText(QStringLiteral("Página Inteira")),
                               platform::controlText(QStringLiteral("Tamanho Normal")), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    m_toolBarLayout->addWidget(AdrockComboBox1);
    m_toolBarLayout->addStretch();

    ppViewer1 = new QPrintPreviewWidget(this);
    ppViewer1->setZoomMode(QPrintPreviewWidget::FitToWidth);
    if (auto *view = ppViewer1->findChild<QGraphicsView *>())
        view->setBackgroundBrush(palette().color(QPalette::Dark));
    ppViewer1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(ppViewer1, 1);
    m_scroller = std::make_unique<PageScroller>(*ppViewer1);
    // The viewer refits the page to a new size with a margin that scrolls
    // the page's top (the title and the column captions) out of view; the
    // page is shown from its top again afterwards. Connected after the
    // viewer's own fitting, so it runs after it.
    if (auto *view = ppViewer1->findChild<QGraphicsView *>())
        connect(view, SIGNAL(resized()), this, SLOT(viewerRefitted()));

    L_Status = new QLabel(QStringLiteral("..."), this);
    layout->addWidget(L_Status);

    PopupMenu1 = new QMenu(this);
    Imprime1 = PopupMenu1->addAction(platform::controlText(QStringLiteral("Imprime")));
    Imprime1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    IrParaPagina1 = PopupMenu1->addAction(platform::controlText(QStringLiteral("Ir para página ...")));
    IrParaPagina1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = PopupMenu1->addAction(platform::controlText(QStringLiteral("Zoom")));
    Zoom1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    Sair1 = PopupMenu1->addAction(platform::controlText(QStringLiteral("Sair")));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    // The shortcuts work anywhere in the window, not only with the menu up.
    addActions(PopupMenu1->actions());

    connect(B_Sair, &QToolButton::clicked, this, &TF_Preview::B_SairClick);
    connect(B_Imprime, &QToolButton::clicked, this, &TF_Preview::B_ImprimeClick);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_Preview::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TF_Preview::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TF_Preview::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TF_Preview::SpeedButton6Click);
    connect(AdrockComboBox1, &QComboBox::currentIndexChanged, this, &TF_Preview::AdrockComboBox1Change);
    connect(ppViewer1, &QPrintPreviewWidget::previewChanged, this, &TF_Preview::ppViewer1PageChange);
    connect(ppViewer1, &QPrintPreviewWidget::paintRequested, this, &TF_Preview::paintReport);
    connect(ppViewer1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(ppViewer1->mapToGlobal(pos)); });
    connect(Imprime1, &QAction::triggered, this, &TF_Preview::B_ImprimeClick);
    connect(IrParaPagina1, &QAction::triggered, this, [this] {
        NumEdit1->setFocus(Qt::ShortcutFocusReason);
        NumEdit1->selectAll();
    });
    connect(Zoom1, &QAction::triggered, this, [this] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
    connect(Sair1, &QAction::triggered, this, &TF_Preview::B_SairClick);
}

TF_Preview::~TF_Preview() = default;

QToolButton *TF_Preview::addButton(const QString &caption, const QString &hint, const QIcon &icon, int width)
{
    auto *button = new QToolButton(ToolBar1);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(width, 50);
    m_toolBarLayout->addWidget(button);
    return button;
}

int TF_Preview::Execute(const report::Report &Report)
{
    AttachReport(Report);
    return platform::execDialog(*this, {QStringLiteral("preview"), windowTitle(), platform::controlText(Report.title)});
}

void TF_Preview::AttachReport(const report::Report &Report)
{
    m_report = &Report;
}

void TF_Preview::showEvent(QShowEvent *event)
{
    Executed = false;
    AdrockComboBox1->setCurrentIndex(0);
    ppViewer1->setZoomMode(QPrintPreviewWidget::FitToWidth);
    NumEdit1->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

// Until the page box first gets the focus the viewer stays empty; then the
// report is generated once for this showing.
void TF_Preview::paintReport(QPrinter *printer)
{
    if (!Executed || !m_report)
        return;
    platform::guarded([&] { report::render(*m_report, *printer); });
}

void TF_Preview::NumEdit1Enter()
{
    if (Executed)
        return;
    Executed = true;
    ppViewer1->updatePreview();
    m_scroller->showPageFromTop(1);
    ppViewer1PageChange();
}

void TF_Preview::NumEdit1Exit()
{
    goToTypedPage();
}

void TF_Preview::goToTypedPage()
{
    m_scroller->showPageFromTop(int(NumEdit1->Value()));
    ppViewer1PageChange();
}

bool TF_Preview::NumEdit1KeyDown(QKeyEvent *event)
{
    const bool control = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    const int page = ppViewer1->currentPage();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        goToTypedPage();
        return true;
    case Qt::Key_PageUp:
        if (!m_scroller->atPageTop())
            m_scroller->scroll(0, -pageKeySteps);
        else if (page > 1)
            m_scroller->showPageFromBottom(page - 1);
        break;
    case Qt::Key_PageDown:
        if (!m_scroller->atPageBottom())
            m_scroller->scroll(0, pageKeySteps);
        else if (page < ppViewer1->pageCount())
            m_scroller->showPageFromTop(page + 1);
        break;
    case Qt::Key_End:
        if (control)
            m_scroller->showPageFromTop(ppViewer1->pageCount());
        else
            m_scroller->toPageBottom();
        break;
    case Qt::Key_Home:
        if (control)
            m_scroller->showPageFromTop(1);
        else
            m_scroller->toPageTop();
        break;
    case Qt::Key_Left: m_scroller->scroll(-1, 0); break;
    case Qt::Key_Right: m_scroller->scroll(1, 0); break;
    case Qt::Key_Up: m_scroller->scroll(0, -1); break;
    case Qt::Key_Down: m_scroller->scroll(0, 1); break;
    default: return false;
    }
    ppViewer1PageChange();
    return true;
}

bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == NumEdit1) {
        switch (event->type()) {
        case QEvent::FocusIn: NumEdit1Enter(); break;
        case QEvent::FocusOut: NumEdit1Exit(); break;
        case QEvent::KeyPress: return NumEdit1KeyDown(static_cast<QKeyEvent *>(event));
        case QEvent::ShortcutOverride: {
            // The window's keys (Ctrl+Z is "Zoom") win over the box's own
            // editing keys (undo).
            const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
            for (const QAction *action : PopupMenu1->actions()) {
                if (action->shortcut() == pressed)
                    return true;
            }
            break;
        }
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Preview::AdrockComboBox1Change(int index)
{
    static const qreal percentages[] = {0.10, 0.25, 0.50, 0.75, 1.00, 1.50};
    switch (index) {
    case 0: ppViewer1->setZoomMode(QPrintPreviewWidget::FitToWidth); break;
    case 1: ppViewer1->setZoomMode(QPrintPreviewWidget::FitInView); break;
    case 2: ppViewer1->setZoomFactor(1.0); break;
    default: ppViewer1->setZoomFactor(percentages[index - 3]); break;
    }
    m_scroller->toPageTop();
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::ppViewer1PageChange()
{
    NumEdit1->setValue(ppViewer1->currentPage());
    L_Status->setText(ppViewer1->pageCount() == 0
                          ? QStringLiteral("...")
                          : platform::controlText(QStringLiteral("Página %1 de %2"))
                                .arg(ppViewer1->currentPage())
                                .arg(ppViewer1->pageCount()));
}

void TF_Preview::viewerRefitted()
{
    if (ppViewer1->pageCount() > 0)
        m_scroller->toPageTop();
}

void TF_Preview::B_SairClick()
{
    close();
}

void TF_Preview::B_ImprimeClick()
{
    if (m_report)
        platform::guarded([this] { report::printToPrinter(*m_report); });
}

void TF_Preview::SpeedButton3Click()
{
    m_scroller->showPageFromTop(1);
    ppViewer1PageChange();
}

void TF_Preview::SpeedButton4Click()
{
    m_scroller->showPageFromTop(ppViewer1->currentPage() - 1);
    ppViewer1PageChange();
}

void TF_Preview::SpeedButton5Click()
{
    m_scroller->showPageFromTop(ppViewer1->currentPage() + 1);
    ppViewer1PageChange();
}

void TF_Preview::SpeedButton6Click()
{
    m_scroller->showPageFromTop(ppViewer1->pageCount());
    ppViewer1PageChange();
}
