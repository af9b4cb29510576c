#include "labels/arquivo_impressao.h"

#include "labels/erro_etiqueta.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

QString PastaImpressao()
{
    const QString pasta = QDir(QDir::tempPath()).filePath(QStringLiteral("TALVO")) + QLatin1Char('/');
    if (!QDir().mkpath(pasta))
        throw TErroEtiqueta(QStringLiteral("Não foi possível criar a pasta ") + pasta);
    return pasta;
}

QString NomeArquivoImpressao(const QString &pasta, const QString &numeroCaixa)
{
    const QString base = pasta + QStringLiteral("etiqueta_") + numeroCaixa;
    QString nome = base;
    int tentativas = 0;
    while (QFile::exists(nome)) {
        if (tentativas == 11)
            throw TErroEtiqueta(QStringLiteral("Operation aborted"));
        ++tentativas;
        nome = base + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyy_HH_mm_ss"));
    }
    return nome;
}
