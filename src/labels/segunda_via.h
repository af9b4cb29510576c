#pragma once

#include <QString>
#include <QVariant>

// The second copy of a box whose first label failed, kept as the state of
// its lot entry (segunda_via): offered (0), printing (2, claimed by a run),
// printed (1) or uncertain (3). A run claims, prints with nothing of the
// database held, then marks; each step is its own short transaction, so a
// printer is never waited on with a row locked or the connection taken.
namespace segunda_via {

enum class Estado { Oferecida = 0, Impressa = 1, Imprimindo = 2, Incerta = 3 };

// offered -> printing. False when the entry is not offered (printed,
// claimed or uncertain, cancelled) or another run holds its row: a claim
// never waits for long.
[[nodiscard]] bool Reservar(qint64 idLoteEntrada, const QString &dataBaseName = QStringLiteral("Data_Base"));

// printing -> offered: nothing reached the printer.
void Liberar(qint64 idLoteEntrada, const QString &dataBaseName = QStringLiteral("Data_Base"));

// printing -> printed, with the second-copy row, and the box's kept label
// request removed, in one transaction. Throws when it did not land.
void MarcarImpressa(qint64 idLoteEntrada, const QVariant &idMotivo, const QString &estacao,
                    const QString &dataBaseName = QStringLiteral("Data_Base"));

// printing -> uncertain. Never throws: an entry it cannot mark stays
// printing, which is uncertain too.
void MarcarIncerta(qint64 idLoteEntrada, const QString &dataBaseName = QStringLiteral("Data_Base")) noexcept;

// The entry's state as it is now.
Estado Ler(qint64 idLoteEntrada, const QString &dataBaseName = QStringLiteral("Data_Base"));

// A supervisor's decision on an uncertain copy (printing or uncertain):
// released (offered again) or confirmed (printed, recorded as the station's
// copy). False when the entry was not uncertain any more.
[[nodiscard]] bool LiberarIncerta(qint64 idLoteEntrada, const QString &dataBaseName = QStringLiteral("Data_Base"));
[[nodiscard]] bool ConfirmarIncerta(qint64 idLoteEntrada, const QString &estacao,
                                    const QString &dataBaseName = QStringLiteral("Data_Base"));

} // namespace segunda_via
