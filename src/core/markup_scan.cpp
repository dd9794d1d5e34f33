#include "markup_scan.h"

#include <QList>

#include <array>

#include "core/markup.h"

using namespace Qt::StringLiterals;

namespace Markup {

namespace {

struct TagName
{
    QStringView name;
    int intents;
};

// In the order the pattern tries them.
constexpr std::array tagNames {
    TagName {u"b", int(Intent::StronglyEmphasized)},
    TagName {u"strong", int(Intent::StronglyEmphasized)},
    TagName {u"i", int(Intent::Emphasized)},
    TagName {u"em", int(Intent::Emphasized)},
    TagName {u"u", 0},
    TagName {u"s", int(Intent::Strikethrough)},
    TagName {u"code", int(Intent::Code)},
    TagName {u"pre", int(Intent::Code)},
    TagName {u"blockquote", 0},
};

// A word character as \b sees it: letters, marks, decimal digits, letter numbers, connector
// punctuation (the underscore among them) and the two joiners.
bool isWordCharacter(char32_t c)
{
    if (c == 0x200C || c == 0x200D)
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return false;
    }
}

// Whether a word boundary follows a word character that ends just before `at`.
bool boundaryAt(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return true;
    char32_t c = text[at].unicode();
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        c = QChar::surrogateToUcs4(text[at], text[at + 1]);
    return !isWordCharacter(c);
}

} // namespace

bool isPatternSpace(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\f':
    case u'\r':
        return true;
    default:
        break;
    }
    const QChar::Category category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

bool TagFinder::next(Tag &tag)
{
    const qsizetype size = m_text.size();
    while (m_from < size) {
        const qsizetype at = m_text.indexOf(u'<', m_from);
        if (at < 0 || nextClose(at) < 0)
            break; // every form ends in '>', and none is left
        if (named(at, tag) || anchor(at, tag)) {
            m_from = tag.end;
            return true;
        }
        if (m_text.sliced(at).startsWith(u"</a>", Qt::CaseInsensitive)) {
            tag = Tag {at, at + 4, true, false, {}, 0};
            m_from = tag.end;
            return true;
        }
        m_from = at + 1;
    }
    m_from = size;
    return false;
}

qsizetype TagFinder::nextClose(qsizetype from)
{
    // The scan only moves forward, so each character is looked at once.
    if (m_closeFrom >= 0 && from >= m_closeFrom && (m_close < 0 || from <= m_close))
        return m_close;
    m_closeFrom = from;
    m_close = m_text.indexOf(u'>', from);
    return m_close;
}

bool TagFinder::named(qsizetype at, Tag &tag)
{
    qsizetype nameAt = at + 1;
    const bool closing = nameAt < m_text.size() && m_text[nameAt] == u'/';
    if (closing)
        ++nameAt;
    const QStringView rest = m_text.sliced(nameAt);
    for (const TagName &candidate : tagNames) {
        const qsizetype nameEnd = nameAt + candidate.name.size();
        if (!rest.startsWith(candidate.name, Qt::CaseInsensitive) || !boundaryAt(m_text, nameEnd))
            continue;
        const qsizetype close = nextClose(nameEnd);
        if (close < 0)
            return false;
        tag = Tag {at, close + 1, closing, false, {}, closing ? 0 : candidate.intents};
        return true;
    }
    return false;
}

bool TagFinder::anchor(qsizetype at, Tag &tag)
{
    if (at + 2 >= m_text.size() || (m_text[at + 1] != u'a' && m_text[at + 1] != u'A')
        || !isPatternSpace(m_text[at + 2]))
        return false;
    const qsizetype from = at + 3;
    const qsizetype segmentEnd = nextClose(from);
    if (segmentEnd < 0)
        return false;
    // Every "<a " before the same '>' shares the stretch up to it, and which href=" in the
    // stretch works does not depend on where the tag began; so the stretch is read once.
    if (segmentEnd != m_segmentEnd) {
        m_segmentEnd = segmentEnd;
        findTarget(from, segmentEnd);
    }
    if (m_href < from)
        return false;
    const qsizetype targetAt = m_href + 6;
    tag = Tag {at, m_hrefClose + 1, false, true, m_text.sliced(targetAt, m_hrefQuote - targetAt), 0};
    return true;
}

void TagFinder::findTarget(qsizetype from, qsizetype segmentEnd)
{
    m_href = -1;
    const QStringView stretch = m_text.sliced(from, segmentEnd - from);
    QList<qsizetype> hrefs;
    for (qsizetype found = stretch.indexOf(u"href=\"", 0, Qt::CaseInsensitive); found >= 0;
         found = stretch.indexOf(u"href=\"", found + 6, Qt::CaseInsensitive))
        hrefs.append(from + found);
    // The pattern's greedy [^>]* tries the last href=" first. Only the last can fail: the one
    // before it finds its closing quote in the last one's own quote, before the stretch's '>'.
    for (auto href = hrefs.crbegin(); href != hrefs.crend(); ++href) {
        const qsizetype quote = m_text.indexOf(u'"', *href + 6);
        if (quote < 0)
            continue;
        const qsizetype close = quote < segmentEnd ? segmentEnd : m_text.indexOf(u'>', quote + 1);
        if (close < 0)
            continue;
        m_href = *href;
        m_hrefQuote = quote;
        m_hrefClose = close;
        return;
    }
}

bool MarkdownLinkFinder::next(MarkdownLink &link)
{
    const qsizetype size = m_text.size();
    while (m_from < size) {
        const qsizetype open = m_text.indexOf(u'[', m_from);
        if (open < 0)
            break;
        qsizetype close = open + 1;
        while (close < size && m_text[close] != u']' && m_text[close] != u'\n')
            ++close;
        if (close >= size)
            break;
        // Should this fail, every '[' before `close` fails the same way: they share the label's
        // end and everything after it.
        m_from = close + 1;
        if (m_text[close] != u']' || close + 1 >= size || m_text[close + 1] != u'(')
            continue;
        const qsizetype targetAt = close + 2;
        const QStringView rest = m_text.sliced(targetAt);
        qsizetype scheme = 0;
        if (rest.startsWith(u"https://"))
            scheme = 8;
        else if (rest.startsWith(u"http://") || rest.startsWith(u"mailto:"))
            scheme = 7;
        if (scheme == 0)
            continue;
        const qsizetype stop = nextStop(targetAt + scheme);
        if (stop < 0 || stop == targetAt + scheme || m_text[stop] != u')')
            continue;
        link = MarkdownLink {open, stop + 1, m_text.sliced(open + 1, close - open - 1),
            m_text.sliced(targetAt, stop - targetAt)};
        m_from = link.end;
        return true;
    }
    m_from = size;
    return false;
}

qsizetype MarkdownLinkFinder::nextStop(qsizetype from)
{
    if (m_stopFrom >= 0 && from >= m_stopFrom && (m_stop < 0 || from <= m_stop))
        return m_stop;
    m_stopFrom = from;
    m_stop = -1;
    for (qsizetype i = from; i < m_text.size(); ++i) {
        if (m_text[i] == u')' || isPatternSpace(m_text[i])) {
            m_stop = i;
            break;
        }
    }
    return m_stop;
}

} // namespace Markup
