#include "label_fixture.h"
#include "private_cups.h"

#include "labels/codigo_pagina.h"
#include "labels/impressora_cups.h"
#include "labels/mensagem_operador.h"
#include "labels/saida_impressora.h"

#include <QFile>
#include <cups/cups.h>

namespace {

class PrintQueue : public LabelTest {
protected:
    void SetUp() override
    {
        if (!cups.problem().isEmpty())
            GTEST_SKIP() << qPrintable(cups.problem());
        QFile file(port(QStringLiteral("etiqueta_7")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("^XA\n^FDCAIXA 7^FS\n^XZ\n");
    }
    PrivateCups cups;
    TMensagemOperador gerador;
};

// The current printer is one per process, so the steps that change it run in
// this order within one test.
TEST_F(PrintQueue, QueueJobsFollowTheCurrentPrinter)
{
    const QString printFile = port(QStringLiteral("etiqueta_7"));
    // The default destination is current at first; the file goes unchanged.
    EXPECT_EQ(EnviarArquivoSpool(gerador, printFile, QString()), 0);
    EXPECT_EQ(cups.take(QStringLiteral("Zebra_Balcao")), QByteArray("^XA\n^FDCAIXA 7^FS\n^XZ\n"));

    // "generic" in any case: one raw job without line breaks to the first
    // printer whose name contains it, which becomes current.
    EXPECT_FALSE(EnviarArquivoPorta(gerador, printFile, QStringLiteral("generic")));
    EXPECT_EQ(cups.take(QStringLiteral("Impressora_GENERIC_Teste")), QByteArray("^XA^FDCAIXA 7^FS^XZ"));
    EXPECT_EQ(ImpressoraAtual(), QStringLiteral("Impressora_GENERIC_Teste"));

    EXPECT_EQ(EnviarArquivoSpool(gerador, printFile, QString()), 0);
    EXPECT_EQ(cups.take(QStringLiteral("Impressora_GENERIC_Teste")), QByteArray("^XA\n^FDCAIXA 7^FS\n^XZ\n"));

    // The printer text device prints on the current printer.
    EnviarTextoPorta(QStringLiteral("^XA^FDtexto^XZ"), QStringLiteral("TSPRN"), false);
    EXPECT_EQ(cups.take(QStringLiteral("Impressora_GENERIC_Teste")), QByteArray("^XA^FDtexto^XZ\r\n"));
    EXPECT_FALSE(EnviarArquivoPorta(gerador, printFile, QStringLiteral("PRN")));
    EXPECT_EQ(cups.take(QStringLiteral("Impressora_GENERIC_Teste")), QByteArray("^XA^FDCAIXA 7^FS^XZ\r\n"));

    // A label text to "GENERIC" goes raw, as UTF-8.
    EnviarTextoPorta(QStringLiteral("^XA^FDCoração^XZ"), QStringLiteral("GENERIC"), false);
    EXPECT_EQ(cups.take(QStringLiteral("Impressora_GENERIC_Teste")), QStringLiteral("^XA^FDCoração^XZ").toUtf8());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(PrintQueue, UnknownPrinterIsReported)
{
    EXPECT_NE(EnviarArquivoSpool(gerador, port(QStringLiteral("etiqueta_7")), QStringLiteral("Nao_Existe")), 0);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("Impressora Padrão não localizada !\rCaso não exista")));
    EXPECT_EQ(gerador.tamanhoFonteMsg, 9);
    EXPECT_TRUE(recorder.dialogs[0].sound);
}

// Print files are written in the workstation's 8-bit code page; the queue's
// plain-text path reads UTF-8, so the accents are converted on the way.
TEST_F(PrintQueue, PrintFileAccentsSurviveTheQueue)
{
    const QString printFile = port(QStringLiteral("etiqueta_acento"));
    QFile file(printFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ParaCodigoPagina(QStringLiteral("Açougue\r\n Pé-de-Galinha\r\n")));
    file.close();
    // One byte per character.
    ASSERT_EQ(file.size(), 25);

    // GENERIC also makes its printer the current one, where PRN prints.
    EXPECT_FALSE(EnviarArquivoPorta(gerador, printFile, QStringLiteral("GENERIC")));
    EXPECT_EQ(cups.take(QStringLiteral("Impressora_GENERIC_Teste")), QStringLiteral("Açougue Pé-de-Galinha").toUtf8());
    EXPECT_FALSE(EnviarArquivoPorta(gerador, printFile, QStringLiteral("PRN")));
    EXPECT_EQ(cups.take(QStringLiteral("Impressora_GENERIC_Teste")),
              QStringLiteral("Açougue Pé-de-Galinha\r\n").toUtf8());
    EXPECT_TRUE(messages().isEmpty());
}

} // namespace
