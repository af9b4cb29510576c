#include "devices/nome_porta_serial.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>

namespace {

// The entry of `pasta` named `nome`, preferring the exact name.
QString EntradaSemCaixa(const QString &pasta, const QString &nome)
{
    if (QFileInfo::exists(QDir(pasta).filePath(nome)))
        return nome;
    const QStringList entradas =
        QDir(pasta).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entrada : entradas) {
        if (entrada.compare(nome, Qt::CaseInsensitive) == 0)
            return entrada;
    }
    return nome;
}

} // namespace

QString CaminhoPortaSerial(const QString &nome)
{
    if (nome.isEmpty() || nome.startsWith(QLatin1Char('/')))
        return nome;
    QString caminho = QStringLiteral("/dev");
    for (const QString &parte : nome.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        caminho += QLatin1Char('/') + EntradaSemCaixa(caminho, parte);
    return caminho;
}

QString LocalizacaoPortaSerial(const QSerialPort &porta)
{
    // QSerialPort reports devices under /dev without that prefix.
    const QString nome = porta.portName();
    if (nome.isEmpty() || nome.startsWith(QLatin1Char('/')))
        return nome;
    return QStringLiteral("/dev/") + nome;
}
