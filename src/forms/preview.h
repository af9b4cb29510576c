#pragma once

#include <QDialog>
#include <memory>

class PageScroller;
class QAction;
class QComboBox;
class QIcon;
class QKeyEvent;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QPrinter;
class QFrame;
class QHBoxLayout;
class QToolButton;
class TNumEdit;

namespace report {
struct Report;
}

// The library's own report preview: a maximised window with the page viewer,
// page navigation, a page-number box, a zoom list and printing.
class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    // Attaches the report and shows the window modally. The caller creates the
    // form and releases it afterwards; the report must outlive the showing.
    int Execute(const report::Report &Report);
    // Execute's first step: the viewer shows this report from now on.
    void AttachReport(const report::Report &Report);

    void B_SairClick();
    void B_ImprimeClick();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void NumEdit1Enter();
    void NumEdit1Exit();
    // True when the key was used for the viewer.
    bool NumEdit1KeyDown(QKeyEvent *event);
    void AdrockComboBox1Change(int index);
    void ppViewer1PageChange();

    QPrintPreviewWidget *ppViewer1;
    QFrame *ToolBar1;
    QToolButton *B_Sair;
    QToolButton *B_Imprime;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButton4;
    QToolButton *SpeedButton5;
    QToolButton *SpeedButton6;
    QLabel *Label2;
    TNumEdit *NumEdit1;
    QLabel *Label3;
    QComboBox *AdrockComboBox1;
    QLabel *L_Status;
    QMenu *PopupMenu1;
    QAction *Imprime1;
    QAction *IrParaPagina1;
    QAction *Zoom1;
    QAction *Sair1;
    bool Executed = false;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void viewerRefitted();

private:
    QToolButton *addButton(const QString &caption, const QString &hint, const QIcon &icon, int width);
    void paintReport(QPrinter *printer);
    void goToTypedPage();

    QHBoxLayout *m_toolBarLayout;
    const report::Report *m_report = nullptr;
    std::unique_ptr<PageScroller> m_scroller;
};
