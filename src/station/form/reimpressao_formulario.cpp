// The station form's "Reimprimir": which rows are offered, and what the
// operator (or the unattended host) sees once the labels were sent again.
#include "host/texto_controle.h"
#include "host/mensagem_padrao.h"
#include "platform/operator_dialogs.h"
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
    case ReimpressaoCaixa::Resultado::Incerta:
        return qual + QStringLiteral("uncertain, may have printed; not printed again until a supervisor releases or "
                                     "confirms it: ") +
               QString(caixa.motivo).replace(QLatin1Char('\n'), QLatin1Char(' '));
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
    DecidirIncertasSelecionadas(selecionadas);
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
    const int falhas = resultado.contar(ReimpressaoCaixa::Resultado::NaoImpressa) +
                       resultado.contar(ReimpressaoCaixa::Resultado::Incerta) + resultado.naoTentadas;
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
        if (caixa.resultado != ReimpressaoCaixa::Resultado::NaoImpressa &&
            caixa.resultado != ReimpressaoCaixa::Resultado::Incerta)
            continue;
        const QString motivo = MensagemNoIdiomaDoOperador(caixa.motivo);
        motivos.insert(caixa.etiqueta.idProducaoAutomatica, motivo);
        caixasPorMotivo[motivo.simplified()].append(caixa.numeroCaixa);
    }
    grade->mostrarFalhasReimpressao(motivos);
    QStringList falhasPorMotivo;
    if (resultado.naoTentadas > 0)
        falhasPorMotivo.append(TextoControle(ResultadoReimpressao::ImpressoraNaoResponde).arg(resultado.aindaOferecidas()));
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
    if (resultado.naoTentadas > 0)
        std::fprintf(stdout, "reprint: printer not answering; %d labels still offered\n", resultado.aindaOferecidas());
    for (const EtiquetaComFalha &e : EtiquetasIncertas(cxDateEdit1->date(), DBLookupComboBox1->currentData().toInt()))
        std::fprintf(stdout,
                     "reprint: lot entry %lld: uncertain second copy, not printed again until a supervisor releases "
                     "(--release-uncertain) or confirms (--confirm-uncertain) it\n",
                     e.idLoteEntrada);
    std::fflush(stdout);
    naoReimpressasDoHost += resultado.contar(ReimpressaoCaixa::Resultado::NaoImpressa) +
                            resultado.contar(ReimpressaoCaixa::Resultado::Incerta) + resultado.naoTentadas;
}

void TF_ProducaoAutomatizada::DecidirIncertasSelecionadas(const QSet<qint64> &selecionadas)
{
    for (const EtiquetaComFalha &e : EtiquetasIncertas(cxDateEdit1->date(), DBLookupComboBox1->currentData().toInt())) {
        if (!selecionadas.contains(e.idProducaoAutomatica))
            continue;
        const int linha = grade->linhaDoId(e.idProducaoAutomatica);
        const QString caixa = linha < 0 ? QString::number(e.idLoteEntrada)
                                        : grade->data(grade->index(linha, TGradeProducaoModel::colunaNumero)).toString();
        // Unattended, the default leaves the copy uncertain.
        const QMessageBox::StandardButton resposta = platform::messageBox(
            QMessageBox::Question, TextoControle(QStringLiteral("2ª via incerta")),
            MensagemNoIdiomaDoOperador(QStringLiteral("A 2ª via da caixa %1 pode ter saído na impressora.\n"
                                                      "Sim: ela saiu (fica como impressa).\n"
                                                      "Não: ela não saiu (volta a ser oferecida).\n"
                                                      "Cancelar: deixar como está.")
                                           .arg(caixa)),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
        if (resposta == QMessageBox::Yes)
            (void)DecidirSegundaViaIncerta(estado, e.idLoteEntrada, DecisaoIncerta::Confirmar);
        else if (resposta == QMessageBox::No)
            (void)DecidirSegundaViaIncerta(estado, e.idLoteEntrada, DecisaoIncerta::Liberar);
    }
}

void TF_ProducaoAutomatizada::DecidirIncertasDoHost()
{
    const struct {
        const char *variavel;
        DecisaoIncerta decisao;
        const char *feito;
    } pedidos[] = {{"TALVO_STATION_CONFIRM_UNCERTAIN", DecisaoIncerta::Confirmar, "confirmed as printed"},
                   {"TALVO_STATION_RELEASE_UNCERTAIN", DecisaoIncerta::Liberar, "released, offered again"}};
    for (const auto &pedido : pedidos) {
        for (const QString &lote : qEnvironmentVariable(pedido.variavel).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const bool feita = DecidirSegundaViaIncerta(estado, lote.toLongLong(), pedido.decisao);
            std::fprintf(stdout, "uncertain: lot entry %s: %s\n", qPrintable(lote),
                         feita ? pedido.feito : "not uncertain, nothing done");
            if (!feita)
                ++naoReimpressasDoHost;
        }
    }
    std::fflush(stdout);
    btnatualizarClick();
}
