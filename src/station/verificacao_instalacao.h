#pragma once

#include <QList>
#include <QString>
#include <optional>

// What `talvo-host --check` asks of an installation before its line starts,
// on the library's database connection with the role already active: the
// schema's version, the state folder, the station's label printer and, for a
// line, its conveyor port or PLC. Nothing is printed and no box is recorded.
struct ItemVerificado {
    QString item;
    bool ok = false;
    // What was checked when it is OK, else the reason.
    QString detalhe;
};

// The schema revision this library works with: talvo.versao_esquema() of
// db/schema. Both change together when the schema changes incompatibly.
constexpr int VersaoEsquemaEsperada = 5;

QList<ItemVerificado> VerificarInstalacao(std::optional<int> linha);
