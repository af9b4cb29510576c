#include "esteira_torfresma.h"

#include "estacao_teste.h"

#include "support/demo_plant.h"
#include "support/test_database.h"
#include "station/links/vinculo_servidor_esteira.h"

#include <QTest>
#include <libpq-fe.h>

void EsteiraTorfresma::SetUpTestSuite()
{
    testsupport::carregarPlantaDemo();
}

void EsteiraTorfresma::SetUp()
{
    ASSERT_TRUE(pasta.isValid());
    dataModule = std::make_unique<BoundDataModule>(configuracao());
    qputenv("ClientName", "ESTACAO-DEMO");
    testsupport::Connection fixture;
    fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set port_automatizacao = 0 where id_linha_producao = 102"));
    inicioLog = fixture.scalar(QStringLiteral("select coalesce(max(id_producao_automatica), 0) from talvo_pcp.producao_automatica"));
}

DeploymentSettings EsteiraTorfresma::configuracao() const
{
    DeploymentSettings settings;
    settings.stateFolder = pasta.path();
    return settings;
}

void EsteiraTorfresma::TearDown()
{
    parar();
    if (conveyor)
        conveyor->abort();
    qunsetenv("ClientName");
}

void EsteiraTorfresma::iniciar(const QString &portaImpressora)
{
    testsupport::Connection fixture;
    fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO'")
                     .arg(portaImpressora));
    ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estado, 102));
    thread = new TThreadLeitura(estado);
    thread->LimparVariaveis();
    thread->utiliza_rendimento = 0;
    thread->start();

    auto *servidor = qobject_cast<TVinculoServidorEsteira *>(thread->vinculo());
    ASSERT_TRUE(servidor);
    conveyor = std::make_unique<QTcpSocket>();
    conveyor->connectToHost(QHostAddress::LocalHost, servidor->portaEscuta());
    ASSERT_TRUE(conveyor->waitForConnected(5000));
    // The run's server keeps each conveyor it took as a child.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !servidor->findChildren<QTcpSocket *>().isEmpty(); }, 5000));
}

void EsteiraTorfresma::enviar(const QByteArray &texto)
{
    conveyor->write(texto);
    conveyor->flush();
}

QString EsteiraTorfresma::aguardarResposta()
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return conveyor->bytesAvailable() > 0; }, 30000)) << "no reply";
    return QString::fromLatin1(conveyor->readAll());
}

QList<LinhaProducao> EsteiraTorfresma::log() const
{
    QList<LinhaProducao> linhas;
    PGconn *conn = PQconnectdb(testsupport::conninfo().toUtf8().constData());
    if (PQstatus(conn) == CONNECTION_OK) {
        const QString sql = QStringLiteral(
            "select mensagem_erro, coalesce(string_plc, '<null>'), coalesce(id_pre_etiqueta::text, '<null>'), "
            "coalesce(id_lote_entrada::text, '<null>') "
            "from talvo_pcp.producao_automatica where id_producao_automatica > %1 order by id_producao_automatica")
                                .arg(inicioLog);
        PGresult *r = PQexec(conn, sql.toUtf8().constData());
        for (int i = 0; i < PQntuples(r); ++i)
            linhas.append({QString::fromUtf8(PQgetvalue(r, i, 0)), QString::fromUtf8(PQgetvalue(r, i, 1)),
                           QString::fromUtf8(PQgetvalue(r, i, 2)), QString::fromUtf8(PQgetvalue(r, i, 3))});
        PQclear(r);
    }
    PQfinish(conn);
    return linhas;
}

QList<LinhaProducao> EsteiraTorfresma::aguardarLog(int n)
{
    QList<LinhaProducao> linhas;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (linhas = log()).size() >= n; }, 30000)) << "log rows: " << n;
    return linhas;
}

void EsteiraTorfresma::parar()
{
    if (!thread)
        return;
    thread->pedirParada();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, 30000));
    QCoreApplication::processEvents();
    delete thread;
    thread = nullptr;
}

QByteArray EsteiraTorfresma::caixa(const char *produto, const char *preEtiqueta)
{
    return QByteArray(produto).rightJustified(9, '0') + QByteArray(preEtiqueta).rightJustified(10, '0') + "R1005%12345g";
}
