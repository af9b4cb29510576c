#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Rows the database refused when a station's journal was written, kept in
// the journal's ".separado" file with their reasons until a supervisor has
// mended the cause and writes them again.

// The journals of this station in the state folder: of one line, or of every
// line the station has kept one for.
QStringList DiariosDaEstacao(const QString &estacao, std::optional<int> linha);

// One line per row set aside in these journals, "<file>: <reason>: <message>
// / <box text>"; empty when there is none.
QStringList ListarSeparados(const QStringList &diarios);

// Writes the rows set aside in a journal again, each in its own transaction
// and by its identity, so a row already there is not written twice; the rows
// written leave the ".separado" file, the ones refused again stay with their
// new reason. A failure that is not a refusal (the database gone) stops
// there, keeping the rest. Holds the journal's claim meanwhile, so it is
// refused (DiarioEmUso) while the station runs. Returns one line saying what
// it did, and adds to `restantes` the rows still set aside.
QString RegravarSeparados(const QString &caminhoDiario, int &restantes);
