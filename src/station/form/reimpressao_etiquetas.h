#pragma once

#include "labels/impressao_segunda_via.h"

#include <QDate>
#include <QList>
#include <QString>

class TEstadoEstacao;

// A box whose label failed (its ERROR_9992 row names its lot entry) and whose
// lot entry is neither cancelled nor since printed as a second copy.
struct EtiquetaComFalha {
    qint64 idProducaoAutomatica = 0;
    qint64 idLoteEntrada = 0;
};

// The boxes of the day and line (0 = all lines) whose labels may be printed
// again, oldest first.
QList<EtiquetaComFalha> EtiquetasComFalha(const QDate &dia, int idLinhaProducao);
// The boxes of the day and line whose second copy is uncertain (claimed by
// a run that did not finish, or may have printed): never offered again until
// a supervisor releases or confirms them.
QList<EtiquetaComFalha> EtiquetasIncertas(const QDate &dia, int idLinhaProducao);

// What became of one box's label printed again.
struct ReimpressaoCaixa {
    using Resultado = segunda_via::Resultado;
    EtiquetaComFalha etiqueta;
    QString numeroCaixa;
    Resultado resultado = Resultado::NaoImpressa;
    // Why it was not printed: the printer's or the layout's message, or the error.
    QString motivo;
};

struct ResultadoReimpressao {
    // A printer that fails this many boxes in a row is taken for dead: the
    // batch stops and the rest stay offered.
    static constexpr int FalhasSeguidasParaParar = 3;
    inline static const QString ImpressoraNaoResponde =
        QStringLiteral("Impressora não responde; %1 etiquetas continuam oferecidas");

    QList<ReimpressaoCaixa> caixas;
    // Boxes left untried after the batch stopped.
    int naoTentadas = 0;
    int contar(ReimpressaoCaixa::Resultado resultado) const;
    // Boxes still offered after the batch: those that failed and those untried.
    int aindaOferecidas() const;
};

// Prints each box's label again on the station's printer, as a second copy,
// one after the other: claim (a short transaction that marks the entry
// printing), print (nothing of the database held), mark (printed with its
// second-copy row, or released, or uncertain). A box another run holds is
// not printed twice. Each box gets its monitor line; after
// FalhasSeguidasParaParar failures in a row the batch stops.
ResultadoReimpressao ReimprimirEtiquetas(TEstadoEstacao &estado, const QList<EtiquetaComFalha> &etiquetas);

// A supervisor's decision on an uncertain second copy: offered again, or
// taken as printed. False when it was no longer uncertain (someone else
// decided first). Monitored.
enum class DecisaoIncerta { Liberar, Confirmar };
bool DecidirSegundaViaIncerta(TEstadoEstacao &estado, qint64 idLoteEntrada, DecisaoIncerta decisao);

// How many labels the unattended host's reprint (talvo-host --reprint-failed)
// offered in this process and could not print.
int EtiquetasNaoReimpressasDoHost();
