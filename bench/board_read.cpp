// board_read CONNINFO [--history [ROWS]] [--reads N]
//
// The plant board's one read per refresh (tools/talvo-board/plant_read.sql,
// the very statement the board runs) over a plant of 20 lines: each with a
// station row and a busy day so far (1,500 boxes, one in twenty refused,
// three labels to reprint), beside ROWS boxes of history (db/history,
// default 1,000,000). Prints the database time per refresh, from
// pg_stat_statements (execution and planning), and the reply time at the
// board, over N reads (default 100) after ten unmeasured ones; and whether
// the plan reads the production log through an index.
#include "bench_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <libpq-fe.h>

namespace {

constexpr int linhas = 20;
constexpr int caixasPorLinha = 1500;

QByteArray instrucaoDoPainel()
{
    QFile arquivo(QStringLiteral(TALVO_SOURCE_DIR "/tools/talvo-board/plant_read.sql"));
    if (!arquivo.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "board_read: cannot read %s\n", qPrintable(arquivo.fileName()));
        std::exit(1);
    }
    return arquivo.readAll();
}

// Lines 101-105 of the demo plant and 15 more, each with its day so far
// (once: a second run measures the same plant).
void montarPlanta(PGconn *conn)
{
    if (bench::escalar(conn, QStringLiteral("select count(*) from talvo_pcp.producao_automatica "
                                            "where id_linha_producao = 201 and data_criacao >= current_date")).toInt() > 0)
        return;
    bench::executar(conn, QStringLiteral(
        "insert into talvo_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, "
        "utiliza_esteira_automatizada, fornecedor_esteira_automat) "
        "select 200 + g, 1, 'LINHA ' || (5 + g), 1, 1, 'Torfresma' from generate_series(1, %1 - 5) g "
        "on conflict do nothing").arg(linhas));
    bench::executar(conn, QStringLiteral(
        "insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_lote_entrada, "
        "data_criacao, string_plc, mensagem_erro) "
        "select nextval('talvo_pcp.sq_producao_automatica'), l.id_linha_producao, "
        "case when g % 500 = 7 then 800000000 + l.id_linha_producao * 10 + g / 500 end, "
        "localtimestamp(0) - (g * (extract(epoch from localtimestamp - current_date) / %1)) * interval '1 second', "
        "'000000101' || lpad(g::text, 10, '0') || 'R1005-12345g', "
        "case when g % 500 = 7 then 'ERROR_9992: Erro na impressão da etiqueta testeira' "
        "when g % 20 = 3 then 'ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)' "
        "else 'Gerado Lote Entrada' end "
        "from talvo_pcp.linha_producao l cross join generate_series(1, %1) g "
        "where l.ativa = 1 and l.utiliza_esteira_automatizada = 1").arg(caixasPorLinha));
    bench::executar(conn, QStringLiteral(
        "insert into talvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, id_linha_producao) "
        "select distinct id_lote_entrada, id_lote_entrada::text, id_linha_producao from talvo_pcp.producao_automatica "
        "where id_lote_entrada between 800000000 and 899999999 on conflict do nothing"));
    bench::executar(conn, QStringLiteral(
        "insert into talvo_pcp.estado_estacao (estacao, id_linha_producao, estado, esteira_conectada, atualizado_em) "
        "select 'BENCH-' || id_linha_producao, id_linha_producao, 'rodando', 1, localtimestamp(0) "
        "from talvo_pcp.linha_producao on conflict (estacao) do update set atualizado_em = excluded.atualizado_em"));
    bench::executar(conn, QStringLiteral("analyze talvo_pcp.producao_automatica; analyze talvo_pcp.lote_entrada; "
                                         "analyze talvo_pcp.linha_producao; analyze talvo_pcp.estado_estacao"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString conninfo = args.value(1);
    int historico = 0;
    int leituras = 100;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--history"))
            historico = (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--"))) ? args.value(++i).toInt() : 1000000;
        else if (args[i] == QLatin1String("--reads"))
            leituras = args.value(++i).toInt();
    }
    PGconn *controle = bench::conectar(conninfo);
    // The history of a run before stays; only what is missing is loaded.
    if (historico > 0 && bench::escalar(controle, QStringLiteral(
            "select count(*) from talvo_pcp.producao_automatica where id_producao_automatica > 500000000 "
            "and id_producao_automatica < 600000000")).toInt() < historico)
        bench::carregarHistorico(controle, historico);
    montarPlanta(controle);
    const QString linhasLog = bench::escalar(controle, QStringLiteral("select count(*) from talvo_pcp.producao_automatica"));

    const QByteArray instrucao = instrucaoDoPainel();
    const char *valores[] = {"15", "5"};
    PGconn *painel = bench::conectar(conninfo);
    // As talvo-board settles its session (PlantReader::prepareSession).
    bench::executar(painel, QStringLiteral("set jit = off"));
    PQclear(PQprepare(painel, "plant_read", instrucao.constData(), 2, nullptr));
    const auto ler = [&] {
        PGresult *res = PQexecPrepared(painel, "plant_read", 2, valores, nullptr, nullptr, 0);
        if (PQresultStatus(res) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "board_read: %s\n", PQerrorMessage(painel));
            std::exit(1);
        }
        PQclear(res);
    };
    for (int i = 0; i < 10; ++i)
        ler();
    bench::zerarTempoServidor(controle);
    QList<double> respostas;
    for (int i = 0; i < leituras; ++i) {
        const double inicio = bench::agoraMs();
        ler();
        respostas.append(bench::agoraMs() - inicio);
    }
    const bench::TempoServidor servidor = bench::tempoServidor(controle);
    const bench::Resumo resposta = bench::resumir(respostas);

    // The plan as the board's session gets it: any sequential read of the log
    // would grow with the history.
    const QByteArray explicar = "explain (format text) execute plant_read('15', '5')";
    PGresult *plano = PQexec(painel, explicar.constData());
    bool varreLog = false;
    for (int i = 0; i < PQntuples(plano); ++i)
        varreLog = varreLog || QByteArray(PQgetvalue(plano, i, 0)).contains("Seq Scan on producao_automatica");
    PQclear(plano);

    const QString rotulo = QStringLiteral("board_read, %1 lines, %2 log rows: ").arg(linhas).arg(linhasLog);
    bench::linha(rotulo + QStringLiteral("database time per refresh"),
                 bench::ms(servidor.chamadas > 0 ? servidor.ms / servidor.chamadas : 0), QStringLiteral("< 100 ms"));
    bench::linha(rotulo + QStringLiteral("refresh at the board p50/p90/max"),
                 bench::ms(resposta.p50) + QLatin1Char('/') + bench::ms(resposta.p90) + QLatin1Char('/') + bench::ms(resposta.max),
                 QStringLiteral("< 1000 ms (one refresh)"));
    bench::linha(rotulo + QStringLiteral("log read through its index"), varreLog ? QStringLiteral("no") : QStringLiteral("yes"),
                 QStringLiteral("yes"));
    PQfinish(painel);
    PQfinish(controle);
    return 0;
}
