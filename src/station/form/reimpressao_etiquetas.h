#pragma once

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

// What became of one box's label printed again.
struct ReimpressaoCaixa {
    enum class Resultado {
        Impressa,
        NaoImpressa,
        // Printed again by another run meanwhile, or cancelled: not attempted.
        Indisponivel,
    };
    EtiquetaComFalha etiqueta;
    QString numeroCaixa;
    Resultado resultado = Resultado::NaoImpressa;
    // Why it was not printed: the printer's or the layout's message, or the error.
    QString motivo;
};

struct ResultadoReimpressao {
    QList<ReimpressaoCaixa> caixas;
    int contar(ReimpressaoCaixa::Resultado resultado) const;
};

// Prints each box's label again on the station's printer, as a second copy,
// one after the other. Each lot entry is claimed first, so a box another run
// prints meanwhile is not printed twice; a copy is recorded (mark and
// second-copy row) only once it reached the printer. Each box gets its
// monitor line.
ResultadoReimpressao ReimprimirEtiquetas(TEstadoEstacao &estado, const QList<EtiquetaComFalha> &etiquetas);

// How many labels the unattended host's reprint (talvo-host --reprint-failed)
// offered in this process and could not print.
int EtiquetasNaoReimpressasDoHost();
