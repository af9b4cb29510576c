#include "labels/segunda_via.h"

#include "db/database_error.h"
#include "db/query.h"
#include "db/transaction.h"

#include <QtGlobal>

namespace segunda_via {

namespace {

// A claim or a mark holds the lot entry's row for milliseconds; waiting
// longer than this means a run stopped inside one, and the entry is taken.
const QString EsperaBloqueio = QStringLiteral("set local lock_timeout = '500ms'");
const QString EsperaComando = QStringLiteral("set local statement_timeout = '5s'");
const QString BloqueioIndisponivel = QStringLiteral("55P03");

void LimitarEspera(const QString &banco)
{
    for (const QString &comando : {EsperaBloqueio, EsperaComando}) {
        db::Query q(banco);
        q.addLine(comando);
        q.execSql();
    }
}

// Moves the entry from one of the states to another in its own short
// transaction; false when it was in none of them.
bool Mover(qint64 idLoteEntrada, const QString &de, Estado para, const QString &banco)
{
    db::Transaction transacao(banco);
    LimitarEspera(banco);
    db::Query q(banco);
    q.addLine(QStringLiteral("update talvo_pcp.lote_entrada set segunda_via = :para "
                             "where id_lote_entrada = :id_lote_entrada and coalesce(cancelado, 0) = 0 "
                             "and coalesce(segunda_via, 0) in (") + de + QStringLiteral(")"));
    q.paramByName(QStringLiteral("para")).setAsInteger(int(para));
    q.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(double(idLoteEntrada));
    q.execSql();
    const bool movida = q.rowsAffected() == 1;
    transacao.commit();
    return movida;
}

QString Lista(std::initializer_list<Estado> estados)
{
    QStringList lista;
    for (Estado e : estados)
        lista.append(QString::number(int(e)));
    return lista.join(QLatin1Char(','));
}

// Moves the entry to printed with its second-copy row, dropping its kept
// request; false when it was in none of the states.
bool Registrar(qint64 idLoteEntrada, const QString &de, const QVariant &idMotivo, const QString &estacao,
               const QString &banco)
{
    db::Transaction transacao(banco);
    LimitarEspera(banco);
    db::Query marca(banco);
    marca.addLine(QStringLiteral("update talvo_pcp.lote_entrada set segunda_via = :impressa "
                                 "where id_lote_entrada = :id_lote_entrada and coalesce(segunda_via, 0) in (") +
                  de + QStringLiteral(")"));
    marca.paramByName(QStringLiteral("impressa")).setAsInteger(int(Estado::Impressa));
    marca.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(double(idLoteEntrada));
    marca.execSql();
    if (marca.rowsAffected() != 1)
        return false;
    db::Query copia(banco);
    copia.addLine(QStringLiteral("insert into talvo_pcp.segunda_via (id_lote_entrada, id_motivo_segunda_via, estacao) "
                                 "values (:id_lote_entrada, :id_motivo_segunda_via, :estacao)"));
    copia.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(double(idLoteEntrada));
    copia.paramByName(QStringLiteral("id_motivo_segunda_via")).setAsVariant(idMotivo, db::ParamType::Double);
    copia.paramByName(QStringLiteral("estacao")).setAsString(estacao);
    copia.execSql();
    db::Query pedido(banco);
    pedido.addLine(QStringLiteral("delete from talvo_pcp.pedido_etiqueta_caixa where id_lote_entrada = :id_lote_entrada"));
    pedido.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(double(idLoteEntrada));
    pedido.execSql();
    transacao.commit();
    return true;
}

} // namespace

bool Reservar(qint64 idLoteEntrada, const QString &dataBaseName)
{
    try {
        return Mover(idLoteEntrada, Lista({Estado::Oferecida}), Estado::Imprimindo, dataBaseName);
    } catch (const db::DatabaseError &erro) {
        if (erro.sqlState() == BloqueioIndisponivel)
            return false;
        throw;
    }
}

void Liberar(qint64 idLoteEntrada, const QString &dataBaseName)
{
    (void)Mover(idLoteEntrada, Lista({Estado::Imprimindo}), Estado::Oferecida, dataBaseName);
}

void MarcarImpressa(qint64 idLoteEntrada, const QVariant &idMotivo, const QString &estacao, const QString &dataBaseName)
{
    if (!Registrar(idLoteEntrada, Lista({Estado::Imprimindo}), idMotivo, estacao, dataBaseName))
        throw db::DatabaseError(QStringLiteral("A 2ª via do lote de entrada %1 não estava mais reservada.").arg(idLoteEntrada));
}

void MarcarIncerta(qint64 idLoteEntrada, const QString &dataBaseName) noexcept
{
    try {
        (void)Mover(idLoteEntrada, Lista({Estado::Imprimindo}), Estado::Incerta, dataBaseName);
    } catch (const std::exception &erro) {
        qWarning("Second copy of lot entry %lld left as printing (uncertain): %s", idLoteEntrada, erro.what());
    }
}

Estado Ler(qint64 idLoteEntrada, const QString &dataBaseName)
{
    db::Query q(dataBaseName);
    q.addLine(QStringLiteral("select coalesce(segunda_via, 0) estado from talvo_pcp.lote_entrada where id_lote_entrada = :id_lote_entrada"));
    q.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(double(idLoteEntrada));
    q.open();
    return q.isEmpty() ? Estado::Oferecida : Estado(q.fieldByName(QStringLiteral("estado")).asInteger());
}

bool LiberarIncerta(qint64 idLoteEntrada, const QString &dataBaseName)
{
    return Mover(idLoteEntrada, Lista({Estado::Imprimindo, Estado::Incerta}), Estado::Oferecida, dataBaseName);
}

bool ConfirmarIncerta(qint64 idLoteEntrada, const QString &estacao, const QString &dataBaseName)
{
    return Registrar(idLoteEntrada, Lista({Estado::Imprimindo, Estado::Incerta}), QVariant::fromValue(nullptr), estacao,
                     dataBaseName);
}

} // namespace segunda_via
