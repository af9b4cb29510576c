#include "host/processar_contabilizacao_inconsistencia.h"

#include "forms/query_table_model.h"
#include "forms/report/report_output.h"
#include "host/database_routines.h"
#include "host/relacao_inconsistencias.h"
#include "platform/exception_guard.h"
#include "platform/format_settings.h"
#include "platform/operator_dialogs.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);

    Q_Inconsistencia.addLine(QStringLiteral("select i.*,"));
    Q_Inconsistencia.addLine(QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"));
    Q_Inconsistencia.addLine(QStringLiteral("  from talvo_fis.inconsistencia_contabilizacao i"));
    Q_Inconsistencia.addLine(QStringLiteral("order by i.data,"));
    Q_Inconsistencia.addLine(QStringLiteral("         i.especie"));

    ToolBar1->addSeparator();
    B_Imprime = AddToolButton(QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"),
                              style()->standardIcon(QStyle::SP_FileIcon));
    connect(B_Imprime, &QToolButton::clicked, this, [this] { platform::guarded([this] { B_ImprimeClick(); }); });

    DS_Inconsistencia = new QueryTableModel(Q_Inconsistencia,
                                            {{QStringLiteral("Empresa"), QStringLiteral("CODIGO_EMPRESA")},
                                             {QStringLiteral("Data"), QStringLiteral("DATA")},
                                             {QStringLiteral("Chave"), QStringLiteral("CHAVE")},
                                             {QStringLiteral("Espécie"), QStringLiteral("ESPECIE")},
                                             {QStringLiteral("Documento"), QStringLiteral("DOCUMENTO")},
                                             {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO")}},
                                            this);
    cxGrid1 = new QTableView(this);
    cxGrid1->setModel(DS_Inconsistencia);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->verticalHeader()->hide();
    ClientLayout->addWidget(cxGrid1);

    sEmpresaContabil = NomeEmpresa(EmpresaAtual());
    const QString format = platform::shortDateFormat();
    sPeriodoContabil = DataHoraServidor().date().toString(format) + QStringLiteral(" a ") +
                       DataHoraServidor().date().toString(format);
}

void TF_ProcessarContabilizacaoInconsistencia::AbrirInconsistencias()
{
    Q_Inconsistencia.close();
    Q_Inconsistencia.open();
    DS_Inconsistencia->reload();
}

report::Report TF_ProcessarContabilizacaoInconsistencia::Relatorio()
{
    return RelacaoInconsistenciasContabilizacao(Q_Inconsistencia, sEmpresaContabil, sPeriodoContabil);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    report::printToPrinter(Relatorio());
}

void RevisarInconsistenciasContabeis()
{
    const auto form = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
    form->AbrirInconsistencias();
    if (form->Q_Inconsistencia.isEmpty())
        return;
    platform::execDialog(*form, {QStringLiteral("screen"), form->windowTitle(),
                                 QStringLiteral("%1 inconsistência(s) contábil(eis)")
                                     .arg(form->Q_Inconsistencia.recordCount())});
}
