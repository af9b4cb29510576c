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
// timer), and the bytes held never grow past the bound.
//
// Ends, the first that comes: a line end; a failure report right after its
// marker ("ERRO1".."ERRO4" Torfresma, "NO READ" WR Automação, "NO LEIDO"
// Aplipack); the box text's "g" after the weight (Torfresma, WR Automação:
// the first "g" from position 26 on); the 25th character of Aplipack's
// fixed-length message.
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

    explicit TextFramer(Protocol protocol, qsizetype bound = defaultBound);

    // Appends the bytes of one read; returns the texts they complete, in
    // order. Past the bound, returns the refusal once and drops every byte
    // after it (the link closes the connection).
    [[nodiscard]] QList<Text> feed(const QByteArray &bytes);
    // The line was quiet: what is pending, trimmed, as one text; nothing
    // when only blanks were pending.
    [[nodiscard]] std::optional<Text> takeQuiet();
    bool hasPending() const { return !m_pending.isEmpty(); }

private:
    // The length of the text at the start of `rest`, its end included; 0
    // while no end has arrived.
    qsizetype textEnd(QByteArrayView rest) const;

    Protocol m_protocol;
    qsizetype m_bound;
    QByteArray m_pending;
    bool m_overflowed = false;
};
