// The database goes away under a running Asuan station (demo line 104, the
// recording stand-in of the tag client in the PLC's place). The PLC line
// must not stand still: each box raised meanwhile is taken (identifier
// reset), kept once in the journal and the station is ready again.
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
#include "support/wtclient_gravador.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class QuedaBancoAsuan : public FixtureEstacaoQueda {
protected:
    void SetUp() override
    {
        FixtureEstacaoQueda::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        testsupport::Connection fixture;
        fixture.exec(QStringLiteral("update talvo_pcp.parametro_balanca set plc_tag_server = '127.0.0.1:1502/1', "
                                    "porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO'")
                         .arg(pasta.filePath(QStringLiteral("impressora.zpl"))));
    }

    void TearDown() override
    {
        if (thread)
            thread->DesconectarThread();
        FixtureEstacaoQueda::TearDown();
    }

    // The PLC raises a box and waits, as it does, until the station has
    // reset the identifier and written "ready" again.
    void caixaTomada(const QByteArray &texto)
    {
        const int antes = int(plc.escritas().size());
        plc.oferecerCaixa(texto);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QStringList escritas = plc.escritas();
            return escritas.size() >= antes + 3 && plc.valor(WTClientGravador::identificador) == QLatin1String("0") &&
                   escritas.constLast() == WTClientGravador::pronto + QStringLiteral("=1");
        }, 30000)) << "box not released: " << texto.constData() << " " << qPrintable(plc.escritas().join(' '));
    }

    WTClientGravador plc;
};

TEST_F(QuedaBancoAsuan, ALinhaSegueCadaCaixaLiberadaEGuardadaUmaVez)
{
    ASSERT_NO_FATAL_FAILURE(abrirEstacaoDemo(estado, 104));
    thread = new TThreadLeitura(estado);
    thread->LimparVariaveis();
    thread->parametros.utiliza_rendimento = 0;
    thread->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return plc.escritas().contains(WTClientGravador::pronto + QStringLiteral("=1")); }, 10000));
    const TDiarioProducao diario(TDiarioProducao::caminhoDaEstacao(QStringLiteral("ESTACAO-DEMO"), 104));

    testsupport::pararCluster();
    QList<QByteArray> textos;
    for (int i = 1; i <= 5; ++i) {
        textos.append(testsupport::textoCaixa("101", QByteArray::number(1040100 + i).constData(), "05", "12345"));
        caixaTomada(textos.last());
        // One row per box, though the station polls the tags all the while.
        EXPECT_EQ(diario.quantidade(), i);
    }
    testsupport::iniciarCluster();
    EXPECT_TRUE(QTest::qWaitFor([&] { return diario.quantidade() == 0; }, 60000));

    const QList<testsupport::LinhaProducao> linhas = registro.linhas();
    ASSERT_EQ(linhas.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(linhas[i].stringPlc, QString::fromLatin1(textos[i])) << i;
        EXPECT_EQ(linhas[i].linha, QStringLiteral("104")) << i;
        EXPECT_TRUE(linhas[i].mensagem.startsWith(mensagens_erro::ERROR_9999 + QLatin1Char('-'))) << qPrintable(linhas[i].mensagem);
    }

    // Back in service: the next box is recorded.
    const QByteArray depois = testsupport::textoCaixa("101", "1040002", "05", "12345");
    caixaTomada(depois);
    const QList<testsupport::LinhaProducao> todas = registro.aguardar(6);
    ASSERT_EQ(todas.size(), 6);
    EXPECT_EQ(todas[5].stringPlc, QString::fromLatin1(depois));
}

} // namespace
