#include "host/mensagem_padrao.h"

#include "host/datamodule_library.h"
#include "host/texto_controle.h"
#include "platform/error_sound.h"
#include "platform/operator_dialogs.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

TF_MensagemPadrao::TF_MensagemPadrao(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(TextoControle(QStringLiteral("Mensagem")));
    setFixedSize(710, 295);

    pnlMsg = new QFrame(this);
    pnlMsg->setGeometry(rect());
    pnlMsg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlMsg->setLineWidth(3);

    lblMsg = new QLabel(pnlMsg);
    lblMsg->setGeometry(14, 8, 682, 242);
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    lblMsg->setStyleSheet(QStringLiteral("QLabel { color: red; }"));

    QFont bold = font();
    bold.setBold(true);
    btnOk = new QPushButton(TextoControle(QStringLiteral("Ok")), pnlMsg);
    btnOk->setGeometry(286, 256, 137, 28);
    btnOk->setFont(bold);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    btnSim = new QPushButton(TextoControle(QStringLiteral("&Sim")), pnlMsg);
    btnSim->setGeometry(210, 256, 137, 28);
    connect(btnSim, &QPushButton::clicked, this, [this] { done(QMessageBox::Yes); });
    btnNao = new QPushButton(TextoControle(QStringLiteral("&Não")), pnlMsg);
    btnNao->setGeometry(362, 256, 137, 28);
    connect(btnNao, &QPushButton::clicked, this, [this] { done(QMessageBox::No); });

    if (DataModule_Library)
        arquivoSomErro = DataModule_Library->settings().errorSoundFile;
}

void TF_MensagemPadrao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The operator acknowledges with Enter, whatever window had the focus.
    activateWindow();
    btnOk->setFocus();
    if (DisparaSomErro)
        platform::playErrorSound(arquivoSomErro);
    QApplication::processEvents();
}

namespace {

// The label run's messages that carry a port, a file or an error number;
// the message itself is the system's Portuguese.
const QStringList modelosMensagem = {
    QStringLiteral("Problemas ao abrir conexão com a porta %1 da impressora !"),
    QStringLiteral("Problemas ao abrir a porta %1 da impressora !"),
    QStringLiteral("Problemas ao ler o arquivo de impressão \"%1\"!"),
    QStringLiteral("Verifique a existência do Layout Informado(%1)!"),
    QStringLiteral("O Layout Informado(%1) encontra-se inativo! Por favor, verifique!"),
    QStringLiteral("Layout Etiqueta (%1) não localizado. Por favor verifique."),
    QStringLiteral("O campo Código ZPL 203 dpi do Layout Etiqueta (%1) está vazio. Por favor verifique."),
    QStringLiteral("O campo Código ZPL 300 dpi do Layout Etiqueta (%1) está vazio. Por favor verifique."),
    QStringLiteral("O campo Código ZPL 600 dpi do Layout Etiqueta (%1) está vazio. Por favor verifique."),
    QStringLiteral("A 2ª via da caixa %1 pode ter saído na impressora."),
    // "=>" stays with the number: a key of the translation file holds no "=".
    QStringLiteral("Código Técnico do Erro %1"),
};

// The form set up for one message with its single OK button, and what the
// operator-dialog seam is told about it.
platform::OperatorDialog prepararMensagem(TF_MensagemPadrao &form, const QString &mensagem, int tamanhoFonte,
                                          bool disparaSom)
{
    QFont font = form.lblMsg->font();
    font.setPointSize(tamanhoFonte);
    font.setBold(true);
    form.lblMsg->setFont(font);
    form.lblMsg->setText(MensagemNoIdiomaDoOperador(mensagem));
    form.DisparaSomErro = disparaSom;
    form.btnSim->hide();
    form.btnNao->hide();
    form.btnOk->show();
    platform::OperatorDialog description{QStringLiteral("message"), form.windowTitle(), form.lblMsg->text()};
    description.sound = disparaSom;
    return description;
}

} // namespace

QString MensagemNoIdiomaDoOperador(const QString &mensagem)
{
    return TextoMensagem(mensagem.trimmed(), modelosMensagem);
}

void MostraMensagemPadrao(const QString &mensagem, int tamanhoFonte, bool disparaSom)
{
    TF_MensagemPadrao form;
    platform::execDialog(form, prepararMensagem(form, mensagem, tamanhoFonte, disparaSom));
}

namespace {

// The messages shown without waiting that are still on the screen.
QList<QPointer<TF_MensagemPadrao>> &mensagensAbertas()
{
    static QList<QPointer<TF_MensagemPadrao>> abertas;
    return abertas;
}

} // namespace

void MostraMensagemPadraoSemEspera(const QString &mensagem, int tamanhoFonte, bool disparaSom)
{
    // A failure that repeats while its message is still open (a dead printer,
    // box after box) brings that message forward instead of stacking another.
    QList<QPointer<TF_MensagemPadrao>> &abertas = mensagensAbertas();
    abertas.removeIf([](const QPointer<TF_MensagemPadrao> &aberta) { return !aberta || !aberta->isVisible(); });
    const QString texto = MensagemNoIdiomaDoOperador(mensagem);
    for (const QPointer<TF_MensagemPadrao> &aberta : std::as_const(abertas)) {
        if (aberta->lblMsg->text() == texto) {
            aberta->raise();
            aberta->activateWindow();
            return;
        }
    }
    auto *form = new TF_MensagemPadrao;
    const platform::OperatorDialog descricao = prepararMensagem(*form, mensagem, tamanhoFonte, disparaSom);
    // Listed before it is shown: showing it handles pending events, and a
    // repeat handled then must find it.
    abertas.append(QPointer<TF_MensagemPadrao>(form));
    platform::showDialog(form, descricao);
}
