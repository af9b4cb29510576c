// The station form's "Reimprimir": which rows are offered, and what the
// operator (or the unattended host) sees once the labels were sent again.
#include "host/texto_controle.h"
#include "station/form/producao_automatizada.h"
#include "station/log/grade_producao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <atomic>
#include <cstdio>
#include <exception>

namespace {

std::atomic<int> naoReimpressasDoHost{0};

// One line per box for the unattended host's standard output.
QString linhaDoHost(const ReimpressaoCaixa &caixa)
{
    const QString qual = QStringLiteral("reprint: box %1 (lot entry %2): ").arg(caixa.numeroCaixa).arg(caixa.etiqueta.idLoteEntrada);
    switch (caixa.resultado) {
    case ReimpressaoCaixa::Resultado::Impressa:
        return qual + QStringLiteral("printed");
    case ReimpressaoCaixa::Resultado::Indisponivel:
        return qual + QStringLiteral("not printed here: printed again by another run meanwhile, or cancelled");
    case ReimpressaoCaixa::Resultado::NaoImpressa:
        break;
    }
    return qual + QStringLiteral("not printed: ") + QString(caixa.motivo).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

int EtiquetasNaoReimpressasDoHost()
{
    return naoReimpressasDoHost.load();
}

void TF_ProducaoAutomatizada::SelecionarEtiquetasComFalha()
{
    btnatualizarClick();
    QSet<qint64> oferecidas;
    for (const EtiquetaComFalha &e : EtiquetasComFalha(cxDateEdit1->date(), DBLookupComboBox1->currentData().toInt()))
        oferecidas.insert(e.idProducaoAutomatica);
    cxGrid1->clearSelection();
    for (int linha = 0; linha < grade->rowCount(); ++linha) {
        if (oferecidas.contains(grade->idDaLinha(linha)))
            cxGrid1->selectionModel()->select(grade->index(linha, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

ResultadoReimpressao TF_ProducaoAutomatizada::btnReimprimirClick()
{
    QSet<qint64> selecionadas;
    for (const QModelIndex &indice : cxGrid1->selectionModel()->selectedRows())
        selecionadas.insert(grade->idDaLinha(indice.row()));
    // Only rows whose label failed, with a lot entry neither cancelled nor
    // printed since, are printed again.
    QList<EtiquetaComFalha> etiquetas;
    for (const EtiquetaComFalha &e : EtiquetasComFalha(cxDateEdit1->date(), DBLookupComboBox1->currentData().toInt())) {
        if (selecionadas.contains(e.idProducaoAutomatica))
            etiquetas.append(e);
    }
    lblFalhasReimpressao->hide();
    if (etiquetas.isEmpty()) {
        mostrarStatus(QStringLiteral("Nenhuma etiqueta com falha a reimprimir"));
        estado.Monitoragem(QStringLiteral("Nenhuma linha selecionada tem etiqueta com falha a imprimir de novo."));
        return {};
    }
    btnReimprimir->setEnabled(false);
    const ResultadoReimpressao resultado = ReimprimirEtiquetas(estado, etiquetas);
    btnReimprimir->setEnabled(true);

    const int impressas = resultado.contar(ReimpressaoCaixa::Resultado::Impressa);
    const int falhas = resultado.contar(ReimpressaoCaixa::Resultado::NaoImpressa);
    const QString status = falhas == 0
                               ? TextoControle(QStringLiteral("Reimpressas %1 de %2 etiquetas")).arg(impressas).arg(etiquetas.size())
                               : TextoControle(QStringLiteral("Reimpressas %1 de %2 etiquetas, %3 com falha"))
                                     .arg(impressas)
                                     .arg(etiquetas.size())
                                     .arg(falhas);
    edtprogresso->setText(status);
    estado.Monitoragem(status);
    // The failed boxes by row, and by reason: a dead printer is one reason
    // for all of them.
    QHash<qint64, QString> motivos;
    QMap<QString, QStringList> caixasPorMotivo;
    for (const ReimpressaoCaixa &caixa : resultado.caixas) {
        if (caixa.resultado != ReimpressaoCaixa::Resultado::NaoImpressa)
            continue;
        motivos.insert(caixa.etiqueta.idProducaoAutomatica, caixa.motivo);
        caixasPorMotivo[caixa.motivo.simplified()].append(caixa.numeroCaixa);
    }
    grade->mostrarFalhasReimpressao(motivos);
    QStringList falhasPorMotivo;
    for (auto motivo = caixasPorMotivo.cbegin(); motivo != caixasPorMotivo.cend(); ++motivo)
        falhasPorMotivo.append(motivo.value().join(QStringLiteral(", ")) + QStringLiteral(": ") + motivo.key());
    lblFalhasReimpressao->setText(falhasPorMotivo.join(QStringLiteral("  |  ")));
    lblFalhasReimpressao->setToolTip(falhasPorMotivo.join(QLatin1Char('\n')));
    lblFalhasReimpressao->setVisible(!falhasPorMotivo.isEmpty());
    // Printed rows come back as printed; those that failed stay offered.
    SelecionarEtiquetasComFalha();
    return resultado;
}

void TF_ProducaoAutomatizada::ReimprimirFalhasDoHost()
{
    ResultadoReimpressao resultado;
    try {
        SelecionarEtiquetasComFalha();
        resultado = btnReimprimirClick();
    } catch (const std::exception &e) {
        // Nothing could even be offered: the host still ends in failure.
        std::fprintf(stdout, "reprint: failed: %s\n", e.what());
        std::fflush(stdout);
        ++naoReimpressasDoHost;
        throw;
    }
    if (resultado.caixas.isEmpty())
        std::fprintf(stdout, "reprint: no failed label to print again\n");
    for (const ReimpressaoCaixa &caixa : resultado.caixas)
        std::fprintf(stdout, "%s\n", qPrintable(linhaDoHost(caixa)));
    std::fflush(stdout);
    naoReimpressasDoHost += resultado.contar(ReimpressaoCaixa::Resultado::NaoImpressa);
}
