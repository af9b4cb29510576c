#include "station/links/text_framer.h"

#include <QByteArrayView>
#include <algorithm>

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The weight of a box text starts at position 26; its "g" comes after it.
constexpr qsizetype weightStart = 25;
// Aplipack's weight, positions 21-25, has its decimal point at position 23.
constexpr qsizetype aplipackPoint = 22;
constexpr QByteArrayView aplipackUnread("NO LEIDO");

bool aplipackInPlace(QByteArrayView message)
{
    return message.at(aplipackPoint) == '.';
}

} // namespace

TextFramer::TextFramer(Protocol protocol, qsizetype bound) : m_protocol(protocol), m_bound(bound) {}

qsizetype TextFramer::textEnd(QByteArrayView rest, qsizetype searched) const
{
    qsizetype end = 0;
    if (rest.size() > weightStart) {
        const qsizetype at = rest.indexOf('g', std::max(weightStart, searched));
        if (at >= 0)
            end = at + 1;
    }
    // Whatever ends the text sooner lies before that end: searching only
    // there keeps a read full of texts linear. A marker may have begun in
    // the bytes searched before.
    const auto sooner = [&](QByteArrayView what) {
        const qsizetype from = std::max<qsizetype>(0, searched - what.size() + 1);
        const qsizetype at = (end > 0 ? rest.first(end) : rest).indexOf(what, from);
        if (at >= 0)
            end = at + what.size();
    };
    sooner("\r");
    sooner("\n");
    if (m_protocol == Protocol::Torfresma) {
        for (const char *marker : {"ERRO1", "ERRO2", "ERRO3", "ERRO4"})
            sooner(marker);
    } else {
        sooner("NO READ");
    }
    return end;
}

void TextFramer::frameAplipack(QByteArrayView all, qsizetype &start, QList<Text> &texts)
{
    const auto skip = [&](char byte) {
        if (!blank(byte))
            m_skipped += byte;
        ++start;
    };
    while (all.size() - start >= aplipackLength) {
        const QByteArrayView rest = all.sliced(start);
        const QByteArrayView message = rest.first(aplipackLength);
        if (aplipackInPlace(message)) {
            texts.append({QString::fromLatin1(message), QString()});
            start += aplipackLength;
            continue;
        }
        const qsizetype marker = message.indexOf(aplipackUnread);
        if (marker < 0) {
            skip(rest.front());
            continue;
        }
        // The same "NO LEIDO" in a message in place a few bytes on: the
        // bytes before that message are stray.
        if (rest.size() < marker + aplipackLength)
            return;
        bool adiante = false;
        for (qsizetype k = 1; k <= marker && !adiante; ++k)
            adiante = aplipackInPlace(rest.sliced(k, aplipackLength));
        if (adiante) {
            skip(rest.front());
            continue;
        }
        // A "NO LEIDO" sent on its own, right before a message.
        qsizetype length = aplipackLength;
        qsizetype next = marker + aplipackUnread.size();
        while (next < rest.size() && blank(rest.at(next)))
            ++next;
        if (rest.size() - next >= aplipackLength && aplipackInPlace(rest.sliced(next, aplipackLength)))
            length = marker + aplipackUnread.size();
        texts.append({QString::fromLatin1(rest.first(length)).trimmed(), QString()});
        start += length;
    }
}

QList<TextFramer::Text> TextFramer::feed(const QByteArray &bytes)
{
    QList<Text> texts;
    if (m_overflowed)
        return texts;
    m_pending += bytes;
    const QByteArrayView all(m_pending);
    qsizetype start = 0;
    if (m_protocol == Protocol::Aplipack) {
        frameAplipack(all, start, texts);
    } else {
        for (;;) {
            while (start < all.size() && blank(all.at(start)))
                ++start;
            const qsizetype end = textEnd(all.sliced(start), m_searched);
            if (end == 0) {
                m_searched = all.size() - start;
                break;
            }
            texts.append({QString::fromLatin1(all.sliced(start, end)).trimmed(), QString()});
            start += end;
            m_searched = 0;
        }
    }
    m_pending.remove(0, start);
    if (m_pending.size() > m_bound) {
        m_overflowed = true;
        texts.append({QString::fromLatin1(m_pending.left(TextFramer::larguraColuna)),
                      QStringLiteral("mais de %1 bytes sem fim de texto").arg(m_bound)});
        m_pending.clear();
        m_searched = 0;
    }
    return texts;
}

std::optional<TextFramer::Text> TextFramer::takeQuiet()
{
    const QString text = QString::fromLatin1(m_pending).trimmed();
    m_pending.clear();
    m_searched = 0;
    if (text.isEmpty())
        return std::nullopt;
    return Text{text, QString()};
}

QByteArray TextFramer::takeSkipped()
{
    return std::exchange(m_skipped, QByteArray());
}
