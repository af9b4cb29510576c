#pragma once

#include "search/formulario_pesquisa_filtro.h"

#include <QStringList>
#include <optional>

// A search opened from outside the library (the stand-in host's --search):
// the load-time dialog over the statement on the host's connection.
// ResultField counts the statement's columns from 1. Single pick: TF_PesquisaGlobal5;
// multiple selection: TF_PesquisaGlobal5Report over a statement whose first
// column is SEL. None when the user cancels.
std::optional<QStringList> PesquisaExterna(const QString &sql, int resultField, pgStyle estilo, bool multipla);
