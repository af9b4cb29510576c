// Six lines of the demo plant in six states, as a wall screen and an office
// PC show them: Aplipack running well, Torfresma with a failing printer,
// three labels to reprint and one left uncertain, WR Automação silent for a minute and a half, Asuan
// stopped after boxing in the last hour, the serial-reader line refusing box
// after box, and a sixth line whose station lost its database. In each of
// the three languages and on both screens every line is on the page without
// scrolling, the five that need a person come first, and the healthy one
// last. With TALVO_SCREENSHOT_DIR set, each is saved there as
// board-<width>x<height>-<pt|es|en>.png.
#include "painel_em_execucao.h"
#include "support/demo_plant.h"
#include "support/test_database.h"
#include "web_driver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Boxes of a line: `n` rows with `mensagem`, one every `passo` seconds back from `desde` seconds ago.
QString caixas(int linha, int n, const QString &mensagem, int desde, int passo)
{
    return QStringLiteral("insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, "
                          "id_lote_entrada, data_criacao, string_plc, mensagem_erro) "
                          "select nextval('talvo_pcp.sq_producao_automatica'), %1, null, "
                          "localtimestamp(0) - make_interval(secs => %4 + g * %5), "
                          "'000000101' || lpad((1000 * %1 + g)::text, 10, '0') || 'R1005-12345g', '%3' "
                          "from generate_series(0, %2 - 1) g;")
        .arg(linha)
        .arg(n)
        .arg(mensagem)
        .arg(desde)
        .arg(passo);
}

QString estacao(const QString &nome, int linha, const QString &estado, int banco, int impressora, const QString &esteira,
                int idade, const QString &erro)
{
    return QStringLiteral("insert into talvo_pcp.estado_estacao values ('%1', %2, '%3', %4, %5, %6, "
                          "localtimestamp(0) - interval '40 seconds', %7, localtimestamp(0) - make_interval(secs => %8));")
        .arg(nome)
        .arg(linha)
        .arg(estado)
        .arg(banco)
        .arg(impressora)
        .arg(esteira, erro)
        .arg(idade);
}

class TelasDoPainel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }

    void SetUp() override
    {
        testsupport::Connection admin;
        admin.exec(QStringLiteral("delete from talvo_pcp.producao_automatica; delete from talvo_pcp.estado_estacao; "
                                  "insert into talvo_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, "
                                  "utiliza_esteira_automatizada, fornecedor_esteira_automat) "
                                  "values (106, 1, 'LINHA 6 - TORFRESMA', 1, 1, 'Torfresma') on conflict do nothing;"));
        const QString ok = QStringLiteral("Gerado Lote Entrada");
        admin.exec(caixas(101, 55, ok, 20, 60) + caixas(101, 2, QStringLiteral("ERROR_0006: Código sem ordem de produção"), 300, 900) +
                   estacao(QStringLiteral("EMBALAGEM-01"), 101, QStringLiteral("rodando"), 0, 0, QStringLiteral("1"), 2, QStringLiteral("null")));
        admin.exec(caixas(102, 30, ok, 60, 100) +
                   QStringLiteral("insert into talvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, segunda_via) "
                                  "select 9000 + g, (9000 + g)::text, case g when 4 then 3 else 0 end from generate_series(1, 4) g;"
                                  "insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, "
                                  "id_lote_entrada, data_criacao, string_plc, mensagem_erro) "
                                  "select nextval('talvo_pcp.sq_producao_automatica'), 102, 9000 + g, "
                                  "localtimestamp(0) - make_interval(secs => g * 45), '000000101102000' || g || 'R1005%12345g', "
                                  "'ERROR_9992: Erro na impressão da etiqueta testeira' from generate_series(1, 4) g;") +
                   estacao(QStringLiteral("EMBALAGEM-02"), 102, QStringLiteral("rodando"), 0, 1, QStringLiteral("1"), 3,
                           QStringLiteral("'ERROR_9992: Erro na impressão da etiqueta testeira'")));
        admin.exec(caixas(103, 40, ok, 100, 80) +
                   estacao(QStringLiteral("EMBALAGEM-03"), 103, QStringLiteral("rodando"), 0, 0, QStringLiteral("1"), 95, QStringLiteral("null")));
        admin.exec(caixas(104, 25, ok, 600, 90) +
                   estacao(QStringLiteral("EMBALAGEM-04"), 104, QStringLiteral("parado"), 0, 0, QStringLiteral("null"), 700, QStringLiteral("null")));
        admin.exec(caixas(105, 20, ok, 960, 120) + caixas(105, 7, QStringLiteral("ERROR_0002: Não leitura de peso na balança"), 15, 100) +
                   caixas(105, 3, QStringLiteral("ERROR_0001: Não leitura de pré-etiqueta na balança"), 50, 200) +
                   caixas(105, 1, QStringLiteral("ERROR_9999: Erro geral-Valor inválido no peso: 12a45"), 5, 1) +
                   estacao(QStringLiteral("EMBALAGEM-05"), 105, QStringLiteral("rodando"), 0, 0, QStringLiteral("1"), 1,
                           QStringLiteral("'ERROR_9999: Erro geral-Valor inválido no peso: 12a45'")));
        admin.exec(caixas(106, 35, ok, 240, 70) +
                   estacao(QStringLiteral("EMBALAGEM-06"), 106, QStringLiteral("rodando"), 1, 0, QStringLiteral("0"), 4, QStringLiteral("null")));
        ASSERT_TRUE(pasta.isValid());
        // The stations that write stay fresh for the whole test, however slow the machine.
        painel = std::make_unique<PainelEmExecucao>(pasta.path(), QStringLiteral("[board]\nsilent_after_s=60\n"));
        navegador = std::make_unique<WebDriver>();
        ASSERT_TRUE(navegador->failure().isEmpty()) << qPrintable(navegador->failure());
    }

    QTemporaryDir pasta;
    std::unique_ptr<PainelEmExecucao> painel;
    std::unique_ptr<WebDriver> navegador;
};

TEST_F(TelasDoPainel, SeisLinhasCabemNaTelaComAsQuePrecisamDeAlguemPrimeiro)
{
    const QString pastaImagens = qEnvironmentVariable("TALVO_SCREENSHOT_DIR");
    const QStringList esperadas{QStringLiteral("line-102:printer_failing"), QStringLiteral("line-103:silent"),
                                QStringLiteral("line-104:stopped"), QStringLiteral("line-105:running"),
                                QStringLiteral("line-106:database_outage"), QStringLiteral("line-101:running")};
    for (const QSize tela : {QSize(1366, 768), QSize(1920, 1080)}) {
        navegador->setViewport(tela.width(), tela.height());
        for (const char *idioma : {"pt", "es", "en"}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(tela.width()).arg(tela.height()).arg(QLatin1String(idioma)).toStdString());
            navegador->open(painel->endereco + QStringLiteral("?lang=") + QLatin1String(idioma));
            QStringList linhas;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    linhas.clear();
                    for (const QJsonValue &v : navegador->run(QStringLiteral(
                             "return [...document.querySelectorAll('#lines > section')].map(s => s.id + ':' + s.dataset.state);")).toArray())
                        linhas.append(v.toString());
                    return linhas.size() == 6;
                },
                15000)) << qPrintable(linhas.join(QLatin1Char(' ')));
            // Five need a person (in name order), the healthy line comes last.
            EXPECT_EQ(linhas, esperadas) << qPrintable(linhas.join(QLatin1Char(' ')));
            EXPECT_EQ(navegador->run(QStringLiteral("return document.querySelectorAll('#lines > section.needs-person').length;")).toInt(), 5);
            EXPECT_EQ(navegador->run(QStringLiteral("return document.querySelector('#line-102 .reprint b').textContent;")).toString(),
                      QStringLiteral("3"));
            EXPECT_EQ(navegador->run(QStringLiteral("return document.querySelector('#line-102 .uncertain b').textContent;")).toString(),
                      QStringLiteral("1"));
            EXPECT_EQ(navegador->run(QStringLiteral("return document.querySelectorAll('.uncertain').length;")).toInt(), 1);
            // Every line is on the screen: nothing to scroll to, across or down.
            EXPECT_TRUE(navegador->run(QStringLiteral("const d = document.documentElement; "
                                                      "return d.scrollWidth <= innerWidth && d.scrollHeight <= innerHeight;")).toBool())
                << qPrintable(QString::fromUtf8(QJsonDocument(navegador->run(QStringLiteral(
                       "const d = document.documentElement; return [d.scrollWidth, d.scrollHeight, innerWidth, innerHeight];")).toArray()).toJson(QJsonDocument::Compact)));
            if (!pastaImagens.isEmpty()) {
                QFile imagem(QDir(pastaImagens).filePath(
                    QStringLiteral("board-%1x%2-%3.png").arg(tela.width()).arg(tela.height()).arg(QLatin1String(idioma))));
                ASSERT_TRUE(imagem.open(QIODevice::WriteOnly));
                imagem.write(navegador->screenshotPng());
            }
        }
    }
}

} // namespace
