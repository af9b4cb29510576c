#include "frame_text.h"

QByteArray decodeFrameText(const QString &text)
{
    const QByteArray in = text.toLatin1();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 == in.size()) {
            out.append(in[i]);
            continue;
        }
        const char c = in[++i];
        if (c == 'r') {
            out.append('\r');
        } else if (c == 'n') {
            out.append('\n');
        } else if (c == 't') {
            out.append('\t');
        } else if (c == 'x' && i + 2 < in.size()) {
            bool ok = false;
            const int code = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(code));
                i += 2;
            } else {
                out.append('\\').append(c);
            }
        } else {
            out.append(c);
        }
    }
    return out;
}
