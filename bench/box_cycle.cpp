// Time of the whole box path: a Torfresma text sent to the station until the
// box's label bytes reach the printer (a loopback raw listener here). Needs a
// database with the host stand-in and the demo plant (see scripts/bench).
// Prints p50, p99 and the mean over the boxes sent.
#include "host/datamodule_library.h"
#include "platform/operator_dialogs.h"
#include "station/estado_estacao.h"
#include "station/thread_leitura.h"
#include "station/vinculo_servidor_esteira.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>

namespace {

bool executar(PGconn *conn, const QString &sql)
{
    PGresult *r = PQexec(conn, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "box_cycle: %s\n", PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ClientName", "ESTACAO-DEMO");
    QApplication app(argc, argv);
    const int caixas = argc > 2 ? QByteArray(argv[2]).toInt() : 200;
    PGconn *conn = PQconnectdb(argc > 1 ? argv[1] : "");
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "box_cycle: %s\n", PQerrorMessage(conn));
        return 1;
    }
    platform::setDialogHandler(platform::answerUnattended);

    QTcpServer impressora;
    impressora.listen(QHostAddress::LocalHost, 0);
    qint64 bytesImpressos = 0;
    QObject::connect(&impressora, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *job = impressora.nextPendingConnection()) {
            QObject::connect(job, &QTcpSocket::readyRead, job, [job, &bytesImpressos] { bytesImpressos += job->readAll().size(); });
            QObject::connect(job, &QTcpSocket::disconnected, job, &QObject::deleteLater);
        }
    });
    const bool preparado =
        executar(conn, QStringLiteral("insert into talvo_pcp.usuario_linha_producao (id_linha_producao, usuario) values (102, session_user) on conflict do nothing")) &&
        executar(conn, QStringLiteral("update talvo_pcp.linha_producao set port_automatizacao = 0, imprime_etiqueta_erro = 0 where id_linha_producao = 102")) &&
        executar(conn, QStringLiteral("update talvo_pcp.item_tabela_pcp set quantidade_produzir = 1000000")) &&
        executar(conn, QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = 'tcp://127.0.0.1:%1'").arg(impressora.serverPort())) &&
        executar(conn, QStringLiteral("insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto, codigo_empresa) "
                                      "select 5000000 + n, 102, 1001, 1 from generate_series(1, %1) n on conflict do nothing").arg(caixas));
    if (!preparado)
        return 1;

    {
        TDataModule_Library modulo{DeploymentSettings{}};
        DataModule_Library = &modulo;
        modulo.Database1.bindHandle(conn);
        TEstadoEstacao estado;
        estado.estacao = QStringLiteral("ESTACAO-DEMO");
        estado.dataProducao = QDate::currentDate();
        estado.AbrirLinhas();
        estado.AbrirConfiguracaoDaLinha(102);
        auto *thread = new TThreadLeitura(estado);
        thread->LimparVariaveis();
        thread->utiliza_rendimento = 0;
        thread->start();

        QTcpSocket esteira;
        esteira.connectToHost(QHostAddress::LocalHost, qobject_cast<TVinculoServidorEsteira *>(thread->vinculo())->portaEscuta());
        esteira.waitForConnected(5000);
        QTest::qWait(100);

        QList<double> tempos;
        for (int i = 1; i <= caixas; ++i) {
            const qint64 antes = bytesImpressos;
            const QByteArray texto = QByteArray("000000101") + QByteArray::number(5000000 + i).rightJustified(10, '0') + "R1005%12345g";
            QElapsedTimer relogio;
            relogio.start();
            esteira.write(texto);
            esteira.flush();
            if (!QTest::qWaitFor([&] { return bytesImpressos > antes; }, 10000)) {
                std::fprintf(stderr, "box_cycle: no label for box %d\n", i);
                break;
            }
            tempos.append(relogio.nsecsElapsed() / 1e6);
            if (QTest::qWaitFor([&] { return esteira.bytesAvailable() > 0; }, 2000))
                esteira.readAll();
        }
        thread->pedirParada();
        if (!QTest::qWaitFor([&] { return thread->isFinished(); }, 10000))
            std::fprintf(stderr, "box_cycle: the reading thread did not stop\n");
        thread->wait();
        delete thread;
        DataModule_Library = nullptr;

        if (tempos.isEmpty())
            return 1;
        std::sort(tempos.begin(), tempos.end());
        double soma = 0;
        for (double t : tempos)
            soma += t;
        auto percentil = [&](double p) { return tempos[qMin(qsizetype(p * tempos.size()), tempos.size() - 1)]; };
        std::printf("box_cycle: %lld boxes, text to label bytes: p50 %.1f ms, p99 %.1f ms, mean %.1f ms\n",
                    static_cast<long long>(tempos.size()), percentil(0.50), percentil(0.99), soma / tempos.size());
    }
    PQfinish(conn);
    return 0;
}
