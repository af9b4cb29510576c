#pragma once

#include <QByteArray>
#include <QString>

// Print files of field-by-field layouts are text in the workstation's 8-bit
// code page, Windows-1252, as the plant's layouts and printers expect.
QByteArray ParaCodigoPagina(const QString &texto);
QString DeCodigoPagina(const QByteArray &bytes);
