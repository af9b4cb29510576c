#include "station/links/text_framer.h"

#include "station/links/texto_caixa.h"

#include <QByteArrayView>

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Aplipack's message: positions 1 to 25.
constexpr qsizetype aplipackLength = 25;
// The weight of a box text starts at position 26; its "g" comes after it.
constexpr qsizetype weightStart = 25;

} // namespace

TextFramer::TextFramer(Protocol protocol, qsizetype bound) : m_protocol(protocol), m_bound(bound) {}

qsizetype TextFramer::textEnd(QByteArrayView rest) const
{
    qsizetype end = 0;
    if (m_protocol == Protocol::Aplipack) {
        if (rest.size() >= aplipackLength)
            end = aplipackLength;
    } else if (rest.size() > weightStart) {
        const qsizetype at = rest.indexOf('g', weightStart);
        if (at >= 0)
            end = at + 1;
    }
    // Whatever ends the text sooner lies before that end: searching only
    // there keeps a read full of texts linear.
    const auto sooner = [&](QByteArrayView what) {
        const qsizetype at = (end > 0 ? rest.first(end) : rest).indexOf(what);
        if (at >= 0)
            end = at + what.size();
    };
    sooner("\r");
    sooner("\n");
    switch (m_protocol) {
    case Protocol::Torfresma:
        for (const char *marker : {"ERRO1", "ERRO2", "ERRO3", "ERRO4"})
            sooner(marker);
        break;
    case Protocol::WRAutomacao:
        sooner("NO READ");
        break;
    case Protocol::Aplipack:
        sooner("NO LEIDO");
        break;
    }
    return end;
}

QList<TextFramer::Text> TextFramer::feed(const QByteArray &bytes)
{
    QList<Text> texts;
    if (m_overflowed)
        return texts;
    m_pending += bytes;
    const QByteArrayView all(m_pending);
    qsizetype start = 0;
    for (;;) {
        while (start < all.size() && blank(all.at(start)))
            ++start;
        const qsizetype end = textEnd(all.sliced(start));
        if (end == 0)
            break;
        texts.append({QString::fromLatin1(all.sliced(start, end)).trimmed(), QString()});
        start += end;
    }
    m_pending.remove(0, start);
    if (m_pending.size() > m_bound) {
        m_overflowed = true;
        texts.append({QString::fromLatin1(m_pending.left(texto_caixa::larguraColuna)),
                      QStringLiteral("mais de %1 bytes sem fim de texto").arg(m_bound)});
        m_pending.clear();
    }
    return texts;
}

std::optional<TextFramer::Text> TextFramer::takeQuiet()
{
    const QString text = QString::fromLatin1(m_pending).trimmed();
    m_pending.clear();
    if (text.isEmpty())
        return std::nullopt;
    return Text{text, QString()};
}
