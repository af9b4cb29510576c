#include "station/form/producao_automatizada.h"

#include "host/database_routines.h"
#include "host/texto_controle.h"
#include "platform/control_text.h"
#include "platform/exception_guard.h"
#include "platform/operator_dialogs.h"
#include "platform/version.h"
#include "forms/preview.h"
#include "forms/report/report.h"
#include "labels/ultima_etiqueta.h"
#include "station/form/reimpressao_etiquetas.h"
#include "station/form/colunas_grade.h"
#include "station/form/conexao_formulario.h"
#include "station/form/imagem_ultima_etiqueta.h"
#include "station/form/linha_status.h"
#include "station/form/lugar_na_grade.h"
#include "station/form/mensagem_grade.h"
#include "station/log/grade_producao.h"
#include "station/log/relatorio_erros.h"
#include "station/thread_leitura.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

TF_ProducaoAutomatizada *F_ProducaoAutomatizada = nullptr;

namespace {

const QString parado = QStringLiteral("Parado");
const QColor verde(0, 128, 0);
const QColor vermelhoParar(204, 0, 0);
const QColor cinza(160, 160, 164);

QFont fontePx(int pixels, bool negrito = false)
{
    QFont fonte;
    fonte.setPixelSize(pixels);
    fonte.setBold(negrito);
    return fonte;
}

QFrame *quadroCor(const QColor &cor, QWidget *parent)
{
    auto *quadro = new QFrame(parent);
    quadro->setFixedSize(16, 16);
    quadro->setAutoFillBackground(true);
    QPalette paleta = quadro->palette();
    paleta.setColor(QPalette::Window, cor);
    quadro->setPalette(paleta);
    return quadro;
}

} // namespace

TF_ProducaoAutomatizada::TF_ProducaoAutomatizada(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(TextoControle(QStringLiteral("Produção Automática - Conexão Balança/Leitor Serial")));
    resize(1137, 634);

    auto *principal = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    auto campo = [&](const QString &titulo, QWidget *editor, const QFont &fonteTitulo) {
        auto *coluna = new QVBoxLayout;
        auto *rotulo = new QLabel(titulo, this);
        rotulo->setFont(fonteTitulo);
        coluna->addWidget(rotulo);
        coluna->addWidget(editor);
        topo->addLayout(coluna);
    };
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setFont(fontePx(20));
    DBLookupComboBox1->setMinimumWidth(260);
    DBLookupComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    campo(TextoControle(QStringLiteral("Linha de Produção")), DBLookupComboBox1, fontePx(20));
    cxDateEdit1 = new QDateEdit(this);
    cxDateEdit1->setCalendarPopup(true);
    // Month and day names of the calendar in the operator's language, not the workstation's.
    cxDateEdit1->setLocale(platform::controlLocale());
    cxDateEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cxDateEdit1->setFont(fontePx(20));
    campo(TextoControle(QStringLiteral("Data de Produção")), cxDateEdit1, fontePx(20));
    // The station name only informs: it gives its room to the status line.
    edtestacao = new QLineEdit(this);
    edtestacao->setEnabled(false);
    edtestacao->setMaximumWidth(170);
    campo(TextoControle(QStringLiteral("Estação de Trabalho")), edtestacao, font());
    // 700 pixels wide where the screen has room (a 1366 x 768 screen has);
    // a narrower window narrows the status line rather than push the start
    // button off screen, and the line fits its font to its text.
    edtprogresso = new TLinhaStatus(TextoControle(parado), 32, 700, this);
    edtprogresso->setFixedHeight(47);
    edtprogresso->setMinimumWidth(300);
    edtprogresso->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only read: Tab goes from the selectors to the grid.
    edtprogresso->setFocusPolicy(Qt::NoFocus);
    topo->addWidget(edtprogresso, 0, Qt::AlignBottom);
    principal->addLayout(topo);

    auto *centro = new QHBoxLayout;
    auto *barra = new QVBoxLayout;
    btnatualizar = new QPushButton(TextoControle(QStringLiteral("Atualizar")), this);
    btnatualizar->setToolTip(TextoControle(QStringLiteral("Atualizar registros")));
    btnTabelaErros = new QPushButton(TextoControle(QStringLiteral("Erros")), this);
    btnTabelaErros->setToolTip(TextoControle(QStringLiteral("Imprimir tabela de erros")));
    barra->addWidget(btnatualizar);
    barra->addWidget(btnTabelaErros);
    btnReimprimir = new QPushButton(TextoControle(QStringLiteral("Reimprimir")), this);
    btnReimprimir->setToolTip(TextoControle(QStringLiteral("Imprimir de novo as etiquetas com falha selecionadas")));
    barra->addWidget(btnReimprimir);
    barra->addStretch();
    centro->addLayout(barra);
    cxGrid1 = new QTableView(this);
    grade = new TGradeProducaoModel(TextoDaMensagemNaGrade, this);
    cxGrid1->setModel(grade);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->verticalHeader()->hide();
    // Two lines per box, more for a long refusal reason, so the reason reads
    // whole; a long description is cut (whole in its tooltip).
    cxGrid1->setWordWrap(true);
    cxGrid1->setTextElideMode(Qt::ElideRight);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->viewport()->installEventFilter(this);
    AjustarColunasGrade(*cxGrid1);
    AjustarAlturaLinhas(*cxGrid1, 0, -1);
    connect(grade, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int primeira, int ultima) { AjustarAlturaLinhas(*cxGrid1, primeira, ultima); });
    connect(grade, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &inicio, const QModelIndex &fim) {
        AjustarAlturaLinhas(*cxGrid1, inicio.row(), fim.row());
    });
    connect(grade, &QAbstractItemModel::modelReset, this, [this] { AjustarAlturaLinhas(*cxGrid1, 0, grade->rowCount() - 1); });
    centro->addWidget(cxGrid1, 1);
    // The last printed label as the printer drew it, beside the day's boxes;
    // narrow enough to leave the grid its refusal reasons.
    auto *ultimaEtiqueta = new QVBoxLayout;
    ultimaEtiqueta->addWidget(new QLabel(TextoControle(QStringLiteral("Última etiqueta impressa")), this));
    imgUltimaEtiqueta = new TImagemUltimaEtiqueta(this);
    imgUltimaEtiqueta->setFixedWidth(200);
    ultimaEtiqueta->addWidget(imgUltimaEtiqueta, 1);
    centro->addLayout(ultimaEtiqueta);
    principal->addLayout(centro, 1);

    auto *rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(TextoControle(QStringLiteral("Legendas:")), this));
    pnERROR_9999 = quadroCor(QColor(255, 117, 117), this);
    rodape->addWidget(pnERROR_9999);
    rodape->addWidget(new QLabel(TextoControle(QStringLiteral("Erros gerais")), this));
    pnERROR_0005 = quadroCor(QColor(255, 255, 128), this);
    rodape->addWidget(pnERROR_0005);
    rodape->addWidget(new QLabel(TextoControle(QStringLiteral("Caixa já utilizada")), this));
    pnSegundaVia = quadroCor(corSegundaViaImpressa, this);
    rodape->addWidget(pnSegundaVia);
    rodape->addWidget(new QLabel(TextoControle(QStringLiteral("2ª via impressa")), this));
    rodape->addWidget(quadroCor(corSegundaViaIncerta, this));
    rodape->addWidget(new QLabel(TextoControle(QStringLiteral("2ª via incerta")), this));
    btnCaixasNovas = new QPushButton(this);
    btnCaixasNovas->setFlat(true);
    btnCaixasNovas->setFocusPolicy(Qt::NoFocus);
    rodape->addSpacing(24);
    rodape->addWidget(btnCaixasNovas);
    m_lugarNaGrade = new TLugarNaGrade(*cxGrid1, *grade, *btnCaixasNovas);
    // Why the labels just printed again did not print, readable from afar.
    lblFalhasReimpressao = new QLabel(this);
    lblFalhasReimpressao->setFont(fontePx(16, true));
    lblFalhasReimpressao->setStyleSheet(QStringLiteral("QLabel { color: rgb(204, 0, 0); }"));
    lblFalhasReimpressao->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblFalhasReimpressao->hide();
    rodape->addSpacing(16);
    rodape->addWidget(lblFalhasReimpressao, 1);
    rodape->addStretch();
    cbMonitorar = new QCheckBox(TextoControle(QStringLiteral("Monitorar")), this);
    cbMonitorar->hide();
    rodape->addWidget(cbMonitorar);
    pnInicio = new QFrame(this);
    pnInicio->setAutoFillBackground(true);
    pnInicio->setFixedSize(124, 50);
    btnInicio = new QPushButton(TextoControle(QStringLiteral("Iniciar")), pnInicio);
    btnInicio->setFlat(true);
    btnInicio->setGeometry(0, 0, 124, 50);
    btnInicio->setFont(fontePx(20, true));
    btnInicio->setStyleSheet(QStringLiteral("QPushButton { color: white; }"));
    rodape->addWidget(pnInicio);
    principal->addLayout(rodape);

    pnlLog = new QFrame(this);
    auto *log = new QVBoxLayout(pnlLog);
    mmMonitorar = new QPlainTextEdit(pnlLog);
    mmMonitorar->setReadOnly(true);
    log->addWidget(mmMonitorar);
    pnlLog->hide();
    principal->addWidget(pnlLog);

    // Kept from the original screen, never shown.
    for (const QString &legenda : {QStringLiteral("F10"), QStringLiteral("Parar Automação Asuan")})
        (new QLabel(legenda, this))->hide();

    TimerThread = new QTimer(this);
    TimerThread->setInterval(1500000);

    connect(btnInicio, &QPushButton::clicked, this, [this] { platform::guarded([this] { btnInicioClick(); }); });
    connect(btnatualizar, &QPushButton::clicked, this, [this] { platform::guarded([this] { btnatualizarClick(); }); });
    connect(btnTabelaErros, &QPushButton::clicked, this, [this] { platform::guarded([this] { btnTabelaErrosClick(); }); });
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this,
            [this] { platform::guarded([this] { Q_EmpresaAfterScroll(); }); });
    connect(cxDateEdit1, &QDateEdit::dateChanged, this, [this] { AtualizarBotaoInicio(); });
    connect(edtprogresso, &QLineEdit::textChanged, this, &TF_ProducaoAutomatizada::edtprogressoChange);
    connect(cbMonitorar, &QCheckBox::toggled, this, &TF_ProducaoAutomatizada::cbMonitorarClick);
    connect(btnReimprimir, &QPushButton::clicked, this, [this] { platform::guarded([this] { btnReimprimirClick(); }); });
    connect(TimerThread, &QTimer::timeout, this, [this] {
        platform::guarded([this] {
            btnInicioClick();
            btnInicioClick();
        });
    });
    connect(&estado, &TEstadoEstacao::statusChanged, this, &TF_ProducaoAutomatizada::mostrarStatus);
    connect(&estado, &TEstadoEstacao::monitorLine, this, &TF_ProducaoAutomatizada::acrescentarMonitor);
    connect(&estado, &TEstadoEstacao::registrosAtualizados, this, [this] { mudarGrade([this] { grade->carregar(estado.MainTable); }); });
    connect(&estado, &TEstadoEstacao::registrosNovos, this,
            [this](qint64 desde) { mudarGrade([this, desde] { grade->substituirDesde(desde, estado.MainTable); }); });
    connect(&estado, &TEstadoEstacao::etiquetaImpressa, imgUltimaEtiqueta, &TImagemUltimaEtiqueta::mostrar);
    imgUltimaEtiqueta->mostrar(TUltimaEtiqueta::instancia().etiqueta());
    edtprogressoChange(edtprogresso->text());
}

TF_ProducaoAutomatizada::~TF_ProducaoAutomatizada()
{
    aguardarFimDasThreads();
    for (const QPointer<TThreadLeitura> &thread : std::as_const(m_threads))
        delete thread.data();
}

void TF_ProducaoAutomatizada::aguardarFimDasThreads()
{
    // A run may need this thread's event loop (label runs) before it can
    // end, so the wait runs one; it ends when the last run's termination
    // handler has run.
    for (TThreadLeitura *thread : std::as_const(m_threadsAtivas))
        thread->pedirParada();
    if (m_threadsAtivas.isEmpty())
        return;
    QEventLoop espera;
    m_esperaThreads = &espera;
    espera.exec();
    m_esperaThreads = nullptr;
}

void TF_ProducaoAutomatizada::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrado)
        return;
    m_mostrado = true;
    platform::guarded([this] { FormShow(); });
}

void TF_ProducaoAutomatizada::FormShow()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    estado.AbrirLinhas();
    {
        const QSignalBlocker bloqueio(DBLookupComboBox1);
        DBLookupComboBox1->clear();
        for (estado.Q_Empresa.first(); !estado.Q_Empresa.eof(); estado.Q_Empresa.next()) {
            const qint64 linha = estado.Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger();
            const QString descricao = estado.Q_Empresa.fieldByName(QStringLiteral("DESCRICAO")).asString();
            // The row for all lines is the system's own; the others are the plant's names.
            DBLookupComboBox1->addItem(linha == 0 ? TextoControle(descricao) : descricao, linha);
        }
        estado.Q_Empresa.first();
        DBLookupComboBox1->setCurrentIndex(0);
    }
    setWindowTitle(estado.Q_Empresa.fieldByName(QStringLiteral("FORNECEDOR_ESTEIRA_AUTOMAT")).asString() == QLatin1String("Asuan")
                       ? TextoControle(QStringLiteral("Produção Automática - Asuan"))
                       : TextoControle(QStringLiteral("Produção Automática - Conexão Balança/Leitor Serial")));
    cxDateEdit1->setDate(DataHoraServidor().date());
    estado.estacao = NomeEstacao();
    edtestacao->setText(estado.estacao);
    Q_EmpresaAfterScroll();
    mostrarStatus(QStringLiteral("Aguardando iniciar o processo..."));
    TimerThread->stop();
    cbMonitorar->setChecked(true);
    aplicarOpcoesDoHost();
    // The day's boxes so far, as soon as the screen opens.
    btnatualizarClick();
}

void TF_ProducaoAutomatizada::aplicarOpcoesDoHost()
{
    // Options of an unattended host run (talvo-host --line, --date, --start).
    if (qEnvironmentVariableIsSet("TALVO_STATION_LINE")) {
        const int linha = qEnvironmentVariableIntValue("TALVO_STATION_LINE");
        const int indice = DBLookupComboBox1->findData(qlonglong(linha));
        if (indice >= 0)
            DBLookupComboBox1->setCurrentIndex(indice);
    }
    if (qEnvironmentVariableIsSet("TALVO_STATION_DATE"))
        cxDateEdit1->setDate(QDate::fromString(qEnvironmentVariable("TALVO_STATION_DATE"), Qt::ISODate));
    if (qEnvironmentVariableIsSet("TALVO_STATION_RELEASE_UNCERTAIN") || qEnvironmentVariableIsSet("TALVO_STATION_CONFIRM_UNCERTAIN"))
        QTimer::singleShot(0, this, [this] { platform::guarded([this] { DecidirIncertasDoHost(); }); });
    if (qEnvironmentVariableIsSet("TALVO_STATION_REPRINT_FAILED")) {
        QTimer::singleShot(0, this, [this] { platform::guarded([this] { ReimprimirFalhasDoHost(); }); });
    }
    if (qEnvironmentVariableIsSet("TALVO_STATION_START"))
        QTimer::singleShot(0, this, [this] { platform::guarded([this] { btnInicioClick(); }); });
    if (qEnvironmentVariableIsSet("TALVO_QUIT_AFTER_MS")) {
        QTimer::singleShot(qEnvironmentVariableIntValue("TALVO_QUIT_AFTER_MS"), this, [this] {
            platform::guarded([this] {
                salvarImagemDoHost();
                if (emExecucao())
                    ControlarProcesso(Processo::Parar);
                close();
            });
        });
    }
}

void TF_ProducaoAutomatizada::salvarImagemDoHost()
{
    // talvo-host --screenshot: the form as the run leaves it, grid refreshed.
    const QString arquivo = qEnvironmentVariable("TALVO_STATION_SCREENSHOT");
    if (arquivo.isEmpty())
        return;
    btnatualizarClick();
    if (!grab().save(arquivo))
        qWarning("cannot write the station screenshot %s", qPrintable(arquivo));
}

void TF_ProducaoAutomatizada::Q_EmpresaAfterScroll()
{
    ExecutarComConexao([this] { estado.AbrirConfiguracaoDaLinha(DBLookupComboBox1->currentData().toInt()); });
    AtualizarBotaoInicio();
}

void TF_ProducaoAutomatizada::AtualizarBotaoInicio()
{
    estado.dataProducao = cxDateEdit1->date();
    const bool pronto = !edtestacao->text().isEmpty() && !DBLookupComboBox1->currentText().isEmpty() &&
                        !cxDateEdit1->text().isEmpty();
    if (pronto) {
        colorirInicio(btnInicio->text() == TextoControle(QStringLiteral("Parar")) ? vermelhoParar : verde);
        pnInicio->setEnabled(true);
    } else {
        colorirInicio(cinza);
        pnInicio->setEnabled(false);
    }
}

void TF_ProducaoAutomatizada::colorirInicio(const QColor &cor)
{
    QPalette paleta = pnInicio->palette();
    paleta.setColor(QPalette::Window, cor);
    pnInicio->setPalette(paleta);
}

void TF_ProducaoAutomatizada::mostrarStatus(const QString &texto)
{
    edtprogresso->setText(TextoControle(texto));
}

void TF_ProducaoAutomatizada::edtprogressoChange(const QString &texto)
{
    QPalette paleta = edtprogresso->palette();
    paleta.setColor(QPalette::Text, texto == TextoControle(parado) ? Qt::red : Qt::black);
    edtprogresso->setPalette(paleta);
}

bool TF_ProducaoAutomatizada::eventFilter(QObject *objeto, QEvent *event)
{
    if (objeto == cxGrid1->viewport() && event->type() == QEvent::Resize) {
        AjustarColunasGrade(*cxGrid1);
        AjustarAlturaLinhas(*cxGrid1, 0, grade->rowCount() - 1);
    }
    return QDialog::eventFilter(objeto, event);
}

bool TF_ProducaoAutomatizada::emExecucao() const
{
    return btnInicio->text() == TextoControle(QStringLiteral("Parar"));
}

void TF_ProducaoAutomatizada::btnInicioClick()
{
    // Opening a link and closing the form let events run; a click meanwhile
    // starts nothing.
    if (m_iniciando || m_esperaThreads)
        return;
    if (btnInicio->text() != TextoControle(QStringLiteral("Iniciar"))) {
        ControlarProcesso(Processo::Parar);
        return;
    }
    mmMonitorar->clear();
    // A run's log starts with the release that wrote it.
    estado.Monitoragem(QStringLiteral("Talvo versão ") + QLatin1String(platform::stationVersion()));
    estado.vErroThread = false;
    TThreadLeitura *thread = nullptr;
    try {
        m_iniciando = true;
        const auto fim = qScopeGuard([this] { m_iniciando = false; });
        ExecutarComConexao([&] { thread = new TThreadLeitura(estado, edtprogresso); });
    } catch (const AbortoSilencioso &) {
        return;
    }
    estado.setThread(thread);
    m_threads.removeAll(nullptr);
    m_threads.append(thread);
    m_threadsAtivas.append(thread);
    connect(thread, &QThread::finished, this, &TF_ProducaoAutomatizada::ExecutarDepoisThread);
    ControlarProcesso(Processo::Iniciar);
}

void TF_ProducaoAutomatizada::ControlarProcesso(Processo acao)
{
    TThreadLeitura *thread = estado.thread();
    if (acao == Processo::Iniciar) {
        estado.vErroThread = false;
        mostrarStatus(QStringLiteral("Aguardando a pesagem..."));
        btnInicio->setText(TextoControle(QStringLiteral("Parar")));
        colorirInicio(vermelhoParar);
        if (thread->parametros.vEsteira == QLatin1String("Asuan"))
            TimerThread->start();
        thread->LimparVariaveis();
        const QVariant rendimento = ValorConfiguracao(QStringLiteral("utiliza_rendimento"));
        thread->parametros.utiliza_rendimento = rendimento.isNull() ? QVariant(0) : rendimento;
        thread->parametros.idioma = 0;
        thread->start();
        DBLookupComboBox1->setEnabled(false);
        cxDateEdit1->setEnabled(false);
        return;
    }
    mostrarStatus(parado);
    btnInicio->setText(TextoControle(QStringLiteral("Iniciar")));
    colorirInicio(verde);
    TimerThread->stop();
    // Releasing the link tells the PLC that the station no longer takes
    // boxes; a run that already ended released its own.
    if (thread && thread->isRunning()) {
        thread->DesconectarThread();
        thread->pedirParada();
    }
    estado.Monitoragem(QStringLiteral("Finalizando Processo"));
    DBLookupComboBox1->setEnabled(true);
    cxDateEdit1->setEnabled(true);
}

void TF_ProducaoAutomatizada::ExecutarDepoisThread()
{
    auto *thread = qobject_cast<TThreadLeitura *>(sender());
    m_threadsAtivas.removeOne(thread);
    // An earlier run that ends late leaves the current one alone.
    if (thread == estado.thread()) {
        mostrarStatus(parado);
        if (estado.vErroThread)
            ControlarProcesso(Processo::Parar);
        estado.setThread(nullptr);
    }
    thread->deleteLater();
    if (m_esperaThreads && m_threadsAtivas.isEmpty())
        m_esperaThreads->quit();
}

void TF_ProducaoAutomatizada::btnatualizarClick()
{
    estado.dataProducao = cxDateEdit1->date();
    ExecutarComConexao([this] { estado.AtualizarRegistros(); });
}

void TF_ProducaoAutomatizada::mudarGrade(const std::function<void()> &mudanca)
{
    m_lugarNaGrade->antes();
    mudanca();
    m_lugarNaGrade->depois();
}

void TF_ProducaoAutomatizada::cbMonitorarClick(bool marcado)
{
    if (marcado)
        mmMonitorar->clear();
}

void TF_ProducaoAutomatizada::acrescentarMonitor(const QString &linha)
{
    if (cbMonitorar->isChecked())
        mmMonitorar->appendPlainText(linha);
}

void TF_ProducaoAutomatizada::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F10) {
        if (pnInicio->isEnabled())
            platform::guarded([this] { btnInicioClick(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_ProducaoAutomatizada::reject()
{
    if (emExecucao()) {
        platform::messageBox(QMessageBox::Information, TextoControle(QStringLiteral("Mensagem")),
                             TextoControle(QStringLiteral("Pare o processo antes de fechar a janela.")));
        return;
    }
    aguardarFimDasThreads();
    QDialog::reject();
}

void TF_ProducaoAutomatizada::btnTabelaErrosClick()
{
    db::Query Q_ListError;
    prepararQ_ListError(Q_ListError);
    Q_ListError.open();
    // A logo that cannot be read leaves the header without it.
    const report::Report relatorio = relatorioTabelaErros(Q_ListError, LogotipoEmpresa());
    TF_Preview preview(this);
    preview.Execute(relatorio);
}
