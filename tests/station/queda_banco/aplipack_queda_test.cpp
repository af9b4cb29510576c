// The database goes away under a running Aplipack station (demo line 101,
// the test in the place of the conveyor's server). A box that meets the
// outage fails before its text could be normalised; its row, kept on disk
// and written once the database is back, still names the box as it came.
#include "../estacao_teste.h"
#include "fixture_queda.h"
#include "station/box/mensagens_erro.h"
#include "station/log/diario_producao.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"
#include "support/dialog_recorder.h"
#include "support/log_producao.h"
#include "support/test_cluster.h"
#include "support/test_database.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>

namespace {

class QuedaBancoAplipack : public FixtureEstacaoQueda {
protected:
    void SetUp() override
    {
        FixtureEstacaoQueda::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
        testsupport::Connection fixture;
        fixture.exec(QStringLiteral("insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto) "
                                    "values (4569, 'AP12345', 101, 1001) on conflict do nothing"));
        fixture.exec(QStringLiteral("update talvo_pcp.linha_producao set host_automatizacao = '127.0.0.1', port_automatizacao = %1 "
                                    "where id_linha_producao = 101").arg(servidor.serverPort()));
    }

    // The production log rows of the test, "message|box text" ("<null>" for
    // a null text); a connection of its own for each look.
    QStringList log() const
    {
        QStringList linhas;
        for (const testsupport::LinhaProducao &linha : registro.linhas())
            linhas << linha.mensagem + QLatin1Char('|') + linha.stringPlc;
        return linhas;
    }

    int linhasDoDiario() const
    {
        QFile diario(TDiarioProducao::caminhoDaEstacao(QStringLiteral("ESTACAO-DEMO"), 101));
        if (!diario.open(QIODevice::ReadOnly))
            return 0;
        return int(diario.readAll().count('\n'));
    }

    QTcpServer servidor;
};

TEST_F(QuedaBancoAplipack, CaixaRecusadaDuranteAQuedaLevaSeuTexto)
{
    ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estado, 101));
    thread = new TThreadLeitura(estado);
    thread->LimparVariaveis();
    thread->parametros.utiliza_rendimento = 0;
    thread->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return servidor.hasPendingConnections(); }, 5000));
    QTcpSocket *esteira = servidor.nextPendingConnection();

    testsupport::pararCluster();
    const QByteArray texto = "xxAP12345y000123005x01.25";
    esteira->write(texto);
    esteira->flush();
    // Kept on disk while the database is away.
    EXPECT_TRUE(QTest::qWaitFor([&] { return linhasDoDiario() == 1; }, 30000));
    testsupport::iniciarCluster();

    QStringList linhas;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(linhas = log()).isEmpty(); }, 30000));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas[0].startsWith(mensagens_erro::ERROR_9999 + QLatin1Char('-'))) << qPrintable(linhas[0]);
    EXPECT_TRUE(linhas[0].endsWith(QLatin1Char('|') + QString::fromLatin1(texto))) << qPrintable(linhas[0]);
}

} // namespace
