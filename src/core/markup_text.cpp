/*
 * Cuts text into lines, repairs its UTF-16, filters link targets and joins styled runs. Only the
 * builder keeps state: a text and the runs whose offsets index it. Link targets pass through
 * canOpenAddress, the same test openAddress applies.
 */
#include "markup_text.h"

#include "core/open_address.h"

namespace Markup {

QList<QStringView> lines(QStringView text)
{
    // The pieces are views, so the caller's text must outlive them. "a\r\nb\r" gives "a" and
    // "b\r".
    QList<QStringView> out = text.split(u'\n');
    // The last line ends at the text's end, not at a line feed: its carriage return stays.
    for (qsizetype i = 0; i + 1 < out.size(); ++i) {
        if (out[i].endsWith(u'\r'))
            out[i].chop(1);
    }
    return out;
}

QString wellFormed(const QString &text)
{
    QString out;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar unit = text.at(i);
        bool lone = false;
        if (unit.isHighSurrogate()) {
            if (i + 1 < size && text.at(i + 1).isLowSurrogate()) {
                if (!out.isNull())
                    out.append(QStringView(text).sliced(i, 2));
                ++i;
                continue;
            }
            lone = true;
        } else if (unit.isLowSurrogate()) {
            lone = true;
        }
        // A null `out` means no lone surrogate so far. Reserving makes it non-null even at index
        // 0, where the copied prefix is empty.
        if (lone && out.isNull()) {
            out.reserve(size);
            out.append(QStringView(text).first(i));
        }
        if (!out.isNull())
            out.append(lone ? QChar(QChar::ReplacementCharacter) : unit);
    }
    return out.isNull() ? text : out;
}

QUrl address(QStringView target)
{
    if (!(target.startsWith(u"http://", Qt::CaseInsensitive)
            || target.startsWith(u"https://", Qt::CaseInsensitive)
            || target.startsWith(u"mailto:", Qt::CaseInsensitive)))
        return {};
    const QUrl url(target.toString(), QUrl::StrictMode);
    return canOpenAddress(url) ? url : QUrl();
}

void StyledBuilder::append(QStringView text, Intents intents, const QUrl &link)
{
    if (text.isEmpty())
        return;
    if (!m_styled.runs.isEmpty() && m_styled.runs.last().intents == intents
        && m_styled.runs.last().link == link)
        m_styled.runs.last().length += text.size();
    else
        m_styled.runs.append(Run {m_styled.text.size(), text.size(), intents, link});
    // Appended last, because a new run starts at the text's old length: "ab" then a differently
    // styled "c" gives (0, 2) and (2, 1).
    m_styled.text.append(text);
}

} // namespace Markup
