#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include "core/markup.h"

// The small pieces of text handling that every reader of markup needs alike: lines, trims, the
// repair of lone surrogates, link targets and the building of styled runs.
namespace Markup {

// The text without the characters at its ends for which `blank` holds.
template <typename Blank> QStringView trimmedBy(QStringView text, Blank blank)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

// The lines of a text, cut at every line feed; a carriage return right before a line feed goes
// with it, a lone one stays in its line. Never empty: an empty text is one empty line.
QList<QStringView> lines(QStringView text);

// The text with every lone surrogate replaced by U+FFFD, one unit for one, so that positions
// stay. JSON escapes can carry lone surrogates, and the pattern engine matches nothing in a
// subject that is not valid UTF-16 as a whole. The text itself when it has none.
QString wellFormed(const QString &text);

// The URL of a link target, empty unless it is a web or mail address that parses strictly and
// that the opening helper would open (a web address without a host, "https:///x", would show as
// a link that does nothing).
QUrl address(QStringView target);

// Appends text run by run, folding a run into the one before it when both carry the same style,
// so that no two neighbouring runs share a style.
class StyledBuilder
{
public:
    void append(QStringView text, Intents intents, const QUrl &link);
    void append(QStringView text, const Run &like) { append(text, like.intents, like.link); }
    Styled take() { return std::move(m_styled); }

private:
    Styled m_styled;
};

} // namespace Markup
