#pragma once

#include <QDialog>
#include <exception>

class QMenu;
class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The error dialog and translator of every exception that escapes an event
// handler of the library: the database turns the raw text into the operator's
// message; the raw text stays available as technical information.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);

    void Translate(QObject *Sender, const std::exception &E);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();
    // The dialog lives from load time on; DBSync sets the language later.
    void TraduzirTextos();

    QLabel *Image1;
    QLabel *Image2;
    QPlainTextEdit *Memo1;
    QPushButton *SpeedButton1;
    QMenu *PopupMenu1;
    QAction *Copiarinformaestcnicas1;
    QAction *Fechar1;
    QString sMensagemTecnica;

private:
    void TratarInconsistenciaContabil();
};

extern TF_Erro *F_Erro;
