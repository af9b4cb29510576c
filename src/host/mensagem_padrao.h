#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The large, always-on-top operator message: big red text, one wide button
// and optionally the error sound, for operators who may stand away from the
// screen.
class TF_MensagemPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TF_MensagemPadrao(QWidget *parent = nullptr);

    QFrame *pnlMsg;
    QLabel *lblMsg;
    QPushButton *btnOk;
    QPushButton *btnSim;
    QPushButton *btnNao;
    bool DisparaSomErro = false;
    QString arquivoSomErro;

    // Acknowledge-only: Esc and the window manager's close leave the message
    // up; only its buttons close it.
    void reject() override {}

protected:
    void showEvent(QShowEvent *event) override;
};

// A message of the label run (or any operator message) in the host's
// language, line by line, with the port, file, layout or error number it
// carries kept in place.
QString MensagemNoIdiomaDoOperador(const QString &mensagem);

// Shows one message and returns when the operator closes it.
void MostraMensagemPadrao(const QString &mensagem, int tamanhoFonte, bool disparaSom);
// Shows the same message and returns at once; the window is released when
// the operator closes it.
void MostraMensagemPadraoSemEspera(const QString &mensagem, int tamanhoFonte, bool disparaSom);
