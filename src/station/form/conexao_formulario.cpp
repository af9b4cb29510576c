#include "station/form/conexao_formulario.h"

#include "db/database.h"
#include "db/database_error.h"

namespace {

// True when the connection was broken and is back.
bool reconectarSeCaiu(db::Database &database)
{
    if (!database.isConnected() || !database.connection()->isBroken())
        return false;
    database.reconnect();
    return true;
}

} // namespace

void ExecutarComConexao(const std::function<void()> &acao, const QString &banco)
{
    db::Database &database = db::registry::get(banco);
    reconectarSeCaiu(database);
    try {
        acao();
    } catch (const db::DatabaseError &) {
        if (!reconectarSeCaiu(database))
            throw;
        acao();
    }
}
