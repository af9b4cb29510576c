/*
 * Picks the dialog for a search asked for from outside, runs it, and brings both kinds of answer
 * to one list of texts, or none on cancel.
 */
#include "search/pesquisa_externa.h"

#include "db/database_error.h"
#include "forms/field_text.h"
#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"

std::optional<QStringList> PesquisaExterna(const QString &sql, int resultField, pgStyle estilo, bool multipla)
{
    if (!F_PesquisaGlobal5 || !F_PesquisaGlobal5Report)
        throw db::DatabaseError(QStringLiteral("Diálogos de pesquisa não criados (biblioteca não carregada)."));
    if (multipla) {
        TParametrosPesquisa &parametros = F_PesquisaGlobal5Report->parametrosPesquisa;
        parametros.Sql = sql;
        // This dialog counts from 0, so column 2 becomes 1; the single-pick dialog below takes the
        // number unchanged.
        parametros.ResultField = resultField - 1;
        parametros.Style = estilo;
        parametros.utilizaMultiplasSelecao = true;
        return F_PesquisaGlobal5Report->Open();
    }
    const QVariant valor = F_PesquisaGlobal5->Open(sql, resultField, 1, 3, estilo, QString());
    if (!valor.isValid())
        return std::nullopt;
    // A single pick gives a list of one text.
    return QStringList{FieldText(valor)};
}
