#include "host/erro.h"

#include "db/database_error.h"
#include "db/query.h"
#include "db/transaction.h"
#include "host/texto_controle.h"
#include "host/processar_contabilizacao_inconsistencia.h"
#include "platform/control_text.h"
#include "platform/operator_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>

TF_Erro *F_Erro = nullptr;

namespace {

const QString ConexaoPerdida = QStringLiteral("Conexão com o banco de dados perdida. Por favor verifique.");

// The operator's message in the host's language. The database's messages
// are Portuguese; one that names an object in parentheses is looked up with
// "%1" in their place.
QString NoIdiomaDoOperador(const QString &mensagem)
{
    const QString inteira = platform::controlText(mensagem);
    if (inteira != mensagem)
        return inteira;
    static const QRegularExpression nome(QStringLiteral("\\(([^()]*)\\)"));
    const QRegularExpressionMatch encontrado = nome.match(mensagem);
    if (!encontrado.hasMatch())
        return mensagem;
    QString modelo = mensagem;
    modelo.replace(encontrado.capturedStart(1), encontrado.capturedLength(1), QStringLiteral("%1"));
    const QString traduzido = platform::controlText(modelo);
    return traduzido == modelo ? mensagem : traduzido.arg(encontrado.captured(1));
}

} // namespace

// Framed with its caption, so the operator can tell it and move it off the
// form; no close box: OK or Enter closes it.
TF_Erro::TF_Erro(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setFixedSize(479, 208);
    setStyleSheet(QStringLiteral("TF_Erro { background: white; }"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    Image1 = new QLabel(this);
    Image1->setGeometry(rect());
    Image2 = new QLabel(this);
    Image2->setGeometry(12, 12, 48, 48);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(72, 12, 395, 144);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: navy; background: white; }"));
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QPushButton(this);
    SpeedButton1->setGeometry(379, 168, 88, 28);
    SpeedButton1->setFlat(true);
    SpeedButton1->setStyleSheet(QStringLiteral("QPushButton { color: navy; font-weight: bold; }"));
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_Erro::SpeedButton1Click);

    PopupMenu1 = new QMenu(this);
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QString());
    Fechar1 = PopupMenu1->addAction(QString());
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    // The shortcut works while the dialog is open, not only with the menu up.
    addAction(Fechar1);
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, &TF_Erro::Copiarinformaestcnicas1Click);
    connect(Fechar1, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(Memo1->mapToGlobal(pos)); });
    TraduzirTextos();
}

void TF_Erro::TraduzirTextos()
{
    setWindowTitle(TextoControle(QStringLiteral("Mensagem")));
    SpeedButton1->setText(TextoControle(QStringLiteral("&OK")));
    Copiarinformaestcnicas1->setText(TextoControle(QStringLiteral("Copiar informações técnicas")));
    Fechar1->setText(TextoControle(QStringLiteral("Fechar")));
}

void TF_Erro::Translate(QObject *, const std::exception &E)
{
    const QString message = QString::fromUtf8(E.what());
    if (message.contains(QLatin1String("CTB_ONLINE"))) {
        TratarInconsistenciaContabil();
        return;
    }

    // The raw text of a database error keeps what the server added to it
    // (the key of a duplicate, the statement's place).
    const auto *databaseError = dynamic_cast<const db::DatabaseError *>(&E);
    sMensagemTecnica = databaseError ? databaseError->technicalText() : message;
    QString mensagem;
    try {
        db::Query query;
        query.addLine(QStringLiteral("select pkg_erro.mensagem_erro(:1) mensagem from dual"));
        query.paramByName(QStringLiteral("1")).setAsString(sMensagemTecnica);
        query.open();
        mensagem = query.fieldByName(QStringLiteral("mensagem")).asString();
    } catch (const db::DatabaseError &) {
        // Without the database (the usual reason the translation fails) the
        // operator still gets a message in the own language; the server's
        // text stays under the technical information.
        mensagem = ConexaoPerdida;
    }
    TraduzirTextos();
    Memo1->setPlainText(NoIdiomaDoOperador(mensagem));
    platform::execDialog(*this, {QStringLiteral("error"), windowTitle(), Memo1->toPlainText()});
}

void TF_Erro::TratarInconsistenciaContabil()
{
    {
        db::Query grava;
        grava.addLine(QStringLiteral("select pkg_inconsistencia_contabil.grava_inconsistencia()"));
        grava.execSql();
    }
    auto clear = [] {
        db::Transaction transaction;
        db::Query zera;
        zera.addLine(QStringLiteral("select pkg_inconsistencia_contabil.zera_inconsistencia()"));
        zera.execSql();
        db::Query remove;
        remove.addLine(QStringLiteral("DELETE FROM TALVO_FIS.INCONSISTENCIA_CONTABILIZACAO"));
        remove.execSql();
        transaction.commit();
    };
    try {
        RevisarInconsistenciasContabeis();
    } catch (...) {
        clear();
        throw;
    }
    clear();
}

void TF_Erro::SpeedButton1Click()
{
    accept();
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    const QStringList lines = {QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(), QString(),
                               QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString text;
    for (const QString &line : lines)
        text += QString(line).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QApplication::clipboard()->setText(text);
}
