#include "devices/pasta_dispositivos.h"

#include <QDir>

QString PastaTemporaria()
{
    const QString pasta = QDir(QDir::tempPath()).filePath(QStringLiteral("VANDRELO")) + QLatin1Char('/');
    QDir().mkpath(pasta);
    return pasta;
}
