#pragma once

#include <QImage>

namespace db {
class Query;
}
namespace report {
struct Report;
}

// The table of the station's error codes, "Tabela de Erros do PLC / ERP".
void prepararQ_ListError(db::Query &query);
report::Report relatorioTabelaErros(db::Query &Q_ListError, const QImage &logotipo);
