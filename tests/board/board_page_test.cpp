// The plant board as a supervisor sees it: the demo plant's Torfresma line
// 102 runs a station in this process, talvo-board reads the test's database
// with a login that holds only the board's read-only role, and Debian's
// headless Chromium shows the page. Every assertion reads the DOM after the
// page's own scripts ran.
#include "../station/esteira_torfresma.h"
#include "station/box/mensagens_erro.h"
#include "support/test_database.h"
#include "painel_em_execucao.h"
#include "web_driver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <libpq-fe.h>
#include <memory>

namespace {

// A box text that is no box: markup where the product would be. Its "g"
// (ending a Torfresma text from position 26 on) comes before that position.
const QByteArray TextoHostil = QByteArrayLiteral("\"><img src=x onerror=window.__xss=1><script>window.__xss=2</script>");

class PainelDaPlanta : public EsteiraTorfresma {
protected:
    void SetUp() override
    {
        EsteiraTorfresma::SetUp();
        testsupport::Connection admin;
        admin.exec(QStringLiteral("delete from talvo_pcp.producao_automatica; delete from talvo_pcp.estado_estacao"));
        painel = std::make_unique<PainelEmExecucao>(pasta.path());
        navegador = std::make_unique<WebDriver>();
        ASSERT_TRUE(navegador->failure().isEmpty()) << qPrintable(navegador->failure());
    }
    void TearDown() override
    {
        EsteiraTorfresma::TearDown();
        navegador.reset();
        painel.reset();
    }

    // A text of the page (empty when the element is not there).
    QString texto(const QString &seletor)
    {
        return navegador->run(QStringLiteral("const e = document.querySelector(arguments[0]); return e ? e.textContent : '';"),
                              {seletor})
            .toString();
    }
    // Waits, polling the page's DOM, until the element shows `esperado`.
    bool aguardarTexto(const QString &seletor, const QString &esperado, int limiteMs)
    {
        return QTest::qWaitFor([&] { return texto(seletor) == esperado; }, limiteMs);
    }
    QString estadoDaLinha() { return navegador->run(QStringLiteral("const e = document.getElementById('line-102'); return e ? e.dataset.state : '';")).toString(); }

    std::unique_ptr<PainelEmExecucao> painel;
    std::unique_ptr<WebDriver> navegador;
};

TEST_F(PainelDaPlanta, MostraALinhaRodandoCadaCaixaNovaEAParadaDaEstacao)
{
    iniciar(pasta.filePath(QStringLiteral("impressora.zpl")));
    navegador->open(painel->endereco + QStringLiteral("?lang=en"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return estadoDaLinha() == QLatin1String("running"); }, 15000))
        << "line 102 shows " << qPrintable(estadoDaLinha());
    EXPECT_EQ(texto(QStringLiteral("#line-102 .state")), QStringLiteral("Running"));
    EXPECT_EQ(texto(QStringLiteral("#line-102 .figure.recorded .value")), QStringLiteral("0"));
    // The conveyor is connected to the station's server.
    EXPECT_TRUE(aguardarTexto(QStringLiteral("#line-102 .conveyor b"), QStringLiteral("connected"), 15000))
        << qPrintable(texto(QStringLiteral("#line-102 .conveyor b")));

    enviar(caixa("101", "1020001"));
    ASSERT_EQ(aguardarResposta(), QStringLiteral("200: Transação OK"));
    EXPECT_TRUE(aguardarTexto(QStringLiteral("#line-102 .figure.recorded .value"), QStringLiteral("1"), 3000))
        << "recorded shows " << qPrintable(texto(QStringLiteral("#line-102 .figure.recorded .value")));
    EXPECT_EQ(texto(QStringLiteral("#line-102 .figure.refused .value")), QStringLiteral("0"));
    EXPECT_EQ(texto(QStringLiteral("#line-102 .last-box-message")), QStringLiteral("Gerado Lote Entrada"));

    // A refused box counts under its code, in the viewer's language.
    enviar(caixa("101", "1029999"));
    ASSERT_TRUE(aguardarResposta().startsWith(QStringLiteral("400: ")));
    EXPECT_TRUE(aguardarTexto(QStringLiteral("#line-102 .figure.refused .value"), QStringLiteral("1"), 3000));
    EXPECT_EQ(texto(QStringLiteral("#line-102 .codes li[data-code=ERROR_0004]")),
              QStringLiteral("1ERROR_0004 Code not generated at boxing (Box does not exist)"));

    parar();
    EXPECT_TRUE(QTest::qWaitFor([&] { return estadoDaLinha() == QLatin1String("stopped"); }, 3000))
        << "line 102 shows " << qPrintable(estadoDaLinha());
    EXPECT_EQ(texto(QStringLiteral("#line-102 .state")), QStringLiteral("Stopped"));
    // Stopped with boxes in the last hour: someone should look.
    EXPECT_EQ(navegador->run(QStringLiteral("return document.querySelector('#lines > section').id;")).toString(),
              QStringLiteral("line-102"));
}

TEST_F(PainelDaPlanta, UmaEstacaoSemCaixasRenovaSuaLinhaEDizQueEstaRodando)
{
    iniciar(pasta.filePath(QStringLiteral("impressora.zpl")));
    testsupport::Connection admin;
    const auto linhaDaEstacao = [&] {
        return admin.scalar(QStringLiteral("select estado || ' ' || atualizado_em from talvo_pcp.estado_estacao "
                                           "where estacao = 'ESTACAO-DEMO' and id_linha_producao = 102"));
    };
    QString primeira;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(primeira = linhaDaEstacao()).isEmpty(); }, 10000));
    EXPECT_TRUE(primeira.startsWith(QLatin1String("rodando "))) << qPrintable(primeira);
    // No box arrives: the row moves on its own, so a row that stops moving means a silent station.
    QString depois;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (depois = linhaDaEstacao()) != primeira; }, 15000)) << qPrintable(primeira);
    EXPECT_TRUE(depois.startsWith(QLatin1String("rodando "))) << qPrintable(depois);
}

TEST_F(PainelDaPlanta, UmTextoHostilDaEsteiraApareceComoTextoSemRodarNada)
{
    iniciar(pasta.filePath(QStringLiteral("impressora.zpl")));
    navegador->open(painel->endereco);
    ASSERT_TRUE(QTest::qWaitFor([&] { return estadoDaLinha() == QLatin1String("running"); }, 15000));

    enviar(TextoHostil + "\r\n");
    ASSERT_TRUE(aguardarResposta().startsWith(QStringLiteral("500: ") + mensagens_erro::ERROR_9999));
    EXPECT_TRUE(aguardarTexto(QStringLiteral("#line-102 .last-box-text"), QString::fromLatin1(TextoHostil), 3000))
        << "the page shows " << qPrintable(texto(QStringLiteral("#line-102 .last-box-text")));
    EXPECT_EQ(navegador->run(QStringLiteral("return document.querySelectorAll('img').length;")).toInt(-1), 0);
    EXPECT_EQ(navegador->run(QStringLiteral("return document.querySelectorAll('#lines script').length;")).toInt(-1), 0);
    EXPECT_EQ(navegador->run(QStringLiteral("return typeof window.__xss;")).toString(), QStringLiteral("undefined"));
}

TEST_F(PainelDaPlanta, OJsonEOMesmoParaTodosESoSeLe)
{
    QNetworkAccessManager rede;
    const auto pedir = [&](const QByteArray &metodo) {
        QNetworkReply *resposta = rede.sendCustomRequest(QNetworkRequest(QUrl(painel->endereco + QStringLiteral("plant.json"))), metodo,
                                                         metodo == "GET" ? QByteArray() : QByteArrayLiteral("{}"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return resposta->isFinished(); }, 10000));
        resposta->deleteLater();
        return std::make_pair(resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), resposta->readAll());
    };
    // The first request wakes the reader; the plant follows within a refresh.
    pedir("GET");
    QJsonObject documento;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        documento = QJsonDocument::fromJson(pedir("GET").second).object();
        return documento[QStringLiteral("plant")].isObject();
    }, 10000));
    EXPECT_TRUE(documento[QStringLiteral("board")][QStringLiteral("database_error")].isNull());
    const QJsonArray linhas = documento[QStringLiteral("plant")][QStringLiteral("lines")].toArray();
    QStringList ids;
    for (const QJsonValue &linha : linhas) {
        ids.append(QString::number(linha[QStringLiteral("line")].toInt()));
        EXPECT_EQ(linha[QStringLiteral("last_hour")][QStringLiteral("recorded")].toArray().size(), 60);
    }
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"), QStringLiteral("104"), QStringLiteral("105")}));
    for (const QByteArray &metodo : {QByteArrayLiteral("POST"), QByteArrayLiteral("PUT"), QByteArrayLiteral("DELETE")})
        EXPECT_GE(pedir(metodo).first, 400) << metodo.constData();
}

TEST(PapelDoPainel, SoLeOQueOPainelMostra)
{
    testsupport::Connection admin;
    admin.exec(QStringLiteral("set role talvo_painel"));
    EXPECT_EQ(admin.scalar(QStringLiteral("select count(*) from talvo_pcp.estado_estacao")), QStringLiteral("0"));
    for (const QString &escrita : {QStringLiteral("insert into talvo_pcp.estado_estacao (estacao, estado, atualizado_em) values ('X', 'parado', localtimestamp)"),
                                   QStringLiteral("update talvo_pcp.producao_automatica set mensagem_erro = 'x'"),
                                   QStringLiteral("delete from talvo_pcp.lote_entrada"),
                                   QStringLiteral("select count(*) from talvo_pcp.pre_etiqueta")}) {
        PGresult *res = PQexec(admin.get(), escrita.toUtf8().constData());
        EXPECT_EQ(QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE)), QStringLiteral("42501")) << qPrintable(escrita);
        PQclear(res);
    }
}

} // namespace
