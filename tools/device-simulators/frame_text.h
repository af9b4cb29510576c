#pragma once

#include <QByteArray>
#include <QString>

// Frame texts on the command line: "\r", "\n", "\t", "\\" and "\xHH" stand
// for the bytes they name, so control characters can be given in a shell.
QByteArray decodeFrameText(const QString &text);
