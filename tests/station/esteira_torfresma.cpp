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
    // Port 0 lets the system choose a free one; iniciar asks portaEscuta for it.
    fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set port_automatizacao = 0 where id_linha_producao = 102"));
    registro = testsupport::LogProducao();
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

void EsteiraTorfresma::iniciar(const QString &portaImpressora, const std::function<void()> &antesDaExecucao)
{
    testsupport::Connection fixture;
    fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO'")
                     .arg(portaImpressora));
    // An assertion failing inside the helper would only leave the helper, so it is passed on here.
    ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estado, 102));
    thread = new TThreadLeitura(estado);
    thread->LimparVariaveis();
    thread->parametros.utiliza_rendimento = 0;
    if (antesDaExecucao)
        antesDaExecucao();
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

// Can be called twice: a test may stop the run itself, and TearDown then finds a null pointer.
// Pending events are delivered before the thread object is deleted.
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
    return testsupport::textoCaixa(produto, preEtiqueta, "05", "12345");
}
