#include "labels/arquivo_impressao.h"
#include "labels/erro_etiqueta.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

QByteArray contents(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two runs labelling the same box number at once: the second is given the
// name with the time, each writes only its own file and each cleanup takes
// only its own.
TEST(PrintFile, TwoRunsOfOneBoxNumberKeepTheirOwnFiles)
{
    QTemporaryDir folder;
    const QString pasta = folder.path() + QLatin1Char('/');
    TArquivoImpressao primeira(pasta, QStringLiteral("ISENTO"));
    std::optional<TArquivoImpressao> segunda;
    segunda.emplace(pasta, QStringLiteral("ISENTO"));
    EXPECT_EQ(primeira.nome(), pasta + QStringLiteral("etiqueta_ISENTO"));
    EXPECT_NE(segunda->nome(), primeira.nome());
    EXPECT_TRUE(segunda->nome().startsWith(primeira.nome()));

    segunda->escrever("segunda\r\n");
    primeira.escrever("primeira\r\n");
    segunda->fechar();
    primeira.fechar();
    EXPECT_EQ(contents(primeira.nome()), "primeira\r\n");
    EXPECT_EQ(contents(segunda->nome()), "segunda\r\n");

    const QString nomeSegunda = segunda->nome();
    segunda.reset();
    EXPECT_FALSE(QFile::exists(nomeSegunda));
    EXPECT_EQ(contents(primeira.nome()), "primeira\r\n");
}

TEST(PrintFile, FileThatCannotBeCreatedSaysWhy)
{
    QTemporaryDir folder;
    const QString pasta = folder.filePath(QStringLiteral("sem-pasta/"));
    try {
        TArquivoImpressao arquivo(pasta, QStringLiteral("7"));
        ADD_FAILURE() << "created in a missing folder";
    } catch (const TErroEtiqueta &erro) {
        EXPECT_EQ(QString::fromUtf8(erro.what()), QStringLiteral("Não foi possível criar o arquivo de impressão ") +
                                                      pasta + QStringLiteral("etiqueta_7: ") + qt_error_string(ENOENT));
    }
}

} // namespace
