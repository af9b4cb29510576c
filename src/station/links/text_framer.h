#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Whole conveyor texts out of a byte stream. TCP carries bytes, not
// messages: one read may hold part of a text, or several. A text ends where
// its own content says (the protocol's rule below); blanks and line ends
// between texts are no text. What never reaches an end is taken as it
// stands once the line has been quiet (takeQuiet, driven by the link's
// timer), and the bytes held never grow past the bound. The search for an
// end resumes where the last read left it, so the work is linear in the
// bytes received however they are cut.
//
// Torfresma and WR Automação, the first that comes: a line end; a failure
// report right after its marker ("ERRO1".."ERRO4" Torfresma, "NO READ" WR
// Automação); the box text's "g" after the weight (the first "g" from
// position 26 on).
//
// Aplipack: a message is 25 characters, "NO LEIDO" or not. A message is in
// place when its weight's decimal point is at position 23, or when it holds
// "NO LEIDO" (a short "NO LEIDO" followed by a message in place ends after
// its marker). Bytes before a message in place, a stray byte or a cut
// message, are skipped one at a time and counted (takeSkipped).
class TextFramer {
public:
    enum class Protocol { Torfresma, WRAutomacao, Aplipack };

    struct Text {
        QString text;
        // Set when the bytes are refused without reaching an end: they passed
        // the bound. `text` then holds their start.
        QString refusal;
    };

    static constexpr qsizetype defaultBound = 64 * 1024;
    // The production log's box-text column holds 4000 characters: a longer
    // text is no box, and the row of refused bytes keeps their start.
    static constexpr qsizetype larguraColuna = 4000;
    // Aplipack's message: positions 1 to 25.
    static constexpr qsizetype aplipackLength = 25;

    explicit TextFramer(Protocol protocol, qsizetype bound = defaultBound);

    // Appends the bytes of one read; returns the texts they complete, in
    // order. Past the bound, returns the refusal once and drops every byte
    // after it (the link closes the connection).
    [[nodiscard]] QList<Text> feed(const QByteArray &bytes);
    // The line was quiet: what is pending, trimmed, as one text; nothing
    // when only blanks were pending.
    [[nodiscard]] std::optional<Text> takeQuiet();
    bool hasPending() const { return !m_pending.isEmpty(); }
    // The bytes other than blanks skipped to find an Aplipack message since
    // the last call.
    [[nodiscard]] QByteArray takeSkipped();

private:
    // The length of the text at the start of `rest`, its end included; 0
    // while no end has arrived. `searched` bytes of `rest` were searched
    // before without finding an end.
    qsizetype textEnd(QByteArrayView rest, qsizetype searched) const;
    // Aplipack: the texts from `start` on; moves `start` past them and past
    // the bytes skipped.
    void frameAplipack(QByteArrayView all, qsizetype &start, QList<Text> &texts);

    Protocol m_protocol;
    qsizetype m_bound;
    QByteArray m_pending;
    // How much of the pending text was searched without finding its end.
    qsizetype m_searched = 0;
    QByteArray m_skipped;
    bool m_overflowed = false;
};
