#include "labels/codigo_pagina.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray ParaCodigoPagina(const QString &texto)
{
    QStringEncoder codificador("windows-1252");
    return codificador.encode(texto);
}

QString DeCodigoPagina(const QByteArray &bytes)
{
    QStringDecoder decodificador("windows-1252");
    return decodificador.decode(bytes);
}
