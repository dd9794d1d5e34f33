#include "markup.h"

#include <QRegularExpression>

#include <algorithm>

#include "core/bidi.h"
#include "core/markup_scan.h"
#include "core/markup_text.h"

using namespace Qt::StringLiterals;

namespace Markup {

bool Run::operator==(const Run &other) const
{
    return start == other.start && length == other.length && intents == other.intents && link == other.link;
}

QUrl Styled::linkAt(qsizetype position) const
{
    auto after = std::upper_bound(
        runs.cbegin(), runs.cend(), position, [](qsizetype at, const Run &run) { return at < run.start; });
    if (after == runs.cbegin())
        return {};
    const Run &run = *(after - 1);
    return position < run.start + run.length ? run.link : QUrl();
}

namespace {

// The patterns of the markup, in PCRE2's syntax: \x{…} for code points, and white space spelled
// out as [\t\n\f\r\p{Z}], which takes every Unicode space (PCRE2's own \s would miss the no-break
// space). None of them relies on \w, \d or \b. Tags and Markdown links are
// found by the scanners in markup_scan.h instead: as patterns they backtrack over the rest of a
// line at every "<a " or "[", which is quadratic on a long hostile line. The run patterns repeat
// their word group possessively (*+): what follows it is optional, so the matches are the same,
// and the engine keeps no backtracking state per word of a long line.
struct Patterns
{
    QRegularExpression bold {uR"(\*\*(.+?)\*\*)"_s, QRegularExpression::DotMatchesEverythingOption};
    QRegularExpression bareLink {uR"(https?://[^\t\n\f\r\p{Z}<>"')\]]+)"_s};
    QRegularExpression escapes {uR"(\\([\\`_\[\]()]))"_s};
    // A left-to-right phrase: words of Latin letters (with the characters of paths and addresses
    // inside them) and numbers, joined by spaces; a final "?" or "!" before a closing quote.
    QRegularExpression latin {
        uR"([/~@]?[A-Za-z\x{00C0}-\x{024F}](?:[A-Za-z\x{00C0}-\x{024F}0-9_./:@#%&=+~?\-]*[A-Za-z\x{00C0}-\x{024F}0-9_/])?)"
        uR"((?:[,;]?[ \x{00A0}]+(?:[/~@]?[A-Za-z\x{00C0}-\x{024F}](?:[A-Za-z\x{00C0}-\x{024F}0-9_./:@#%&=+~?\-]*[A-Za-z\x{00C0}-\x{024F}0-9_/])?)"
        uR"(|[0-9](?:[0-9.,:]*[0-9])?))*+)"
        uR"((?:[?!]+(?=["'\x{201D}\x{2019})\]]))?)"_s};
    // A right-to-left phrase: words that begin and end with a right-to-left letter, and numbers.
    QRegularExpression hebrew {
        uR"([\x{0590}-\x{08FF}\x{FB1D}-\x{FDFF}\x{FE70}-\x{FEFF}](?:[^\t\n\f\r\p{Z}]*[\x{0590}-\x{08FF}\x{FB1D}-\x{FDFF}\x{FE70}-\x{FEFF}])?)"
        uR"((?:[,;]?[ \x{00A0}]+(?:[\x{0590}-\x{08FF}\x{FB1D}-\x{FDFF}\x{FE70}-\x{FEFF}](?:[^\t\n\f\r\p{Z}]*[\x{0590}-\x{08FF}\x{FB1D}-\x{FDFF}\x{FE70}-\x{FEFF}])?)"
        uR"(|[0-9](?:[0-9.,:]*[0-9])?))*+)"
        uR"((?:[.\x{2026}?!]+(?=["'\x{201D}\x{2019})\]]))?)"_s};

    Patterns()
    {
        // Compiled here, inside the one-time initialisation, so that threads only ever read them.
        for (QRegularExpression *pattern : {&bold, &bareLink, &escapes, &latin, &hebrew})
            pattern->optimize();
    }
};

const Patterns &patterns()
{
    static const Patterns compiled;
    return compiled;
}

struct Style
{
    Intents intents;
    QUrl link;
};

// The markup's own builder: a tag's or a pattern's style goes in as one piece.
class Builder : public StyledBuilder
{
public:
    using StyledBuilder::append;
    void append(QStringView text, const Style &style) { append(text, style.intents, style.link); }
};

QString decoded(QStringView text)
{
    QString out = text.toString();
    if (out.contains(u'&')) {
        out.replace(u"&lt;"_s, u"<"_s);
        out.replace(u"&gt;"_s, u">"_s);
        out.replace(u"&quot;"_s, u"\""_s);
        out.replace(u"&#39;"_s, u"'"_s);
        out.replace(u"&amp;"_s, u"&"_s);
    }
    if (out.contains(u'\\') && patterns().escapes.isValid())
        out.replace(patterns().escapes, u"\\1"_s);
    return out;
}

void appendRun(QStringView text, const Style &style, Builder &out)
{
    out.append(text, style);
}

void appendBare(QStringView text, const Style &style, Builder &out)
{
    if (text.isEmpty())
        return;
    const QRegularExpression &bareLink = patterns().bareLink;
    if (!style.link.isEmpty() || !bareLink.isValid()) {
        appendRun(text, style, out);
        return;
    }
    qsizetype cursor = 0;
    QRegularExpressionMatchIterator matches = bareLink.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        appendRun(text.sliced(cursor, match.capturedStart() - cursor), style, out);
        Style linked = style;
        linked.link = address(match.capturedView());
        appendRun(match.capturedView(), linked, out);
        cursor = match.capturedEnd();
    }
    appendRun(text.sliced(cursor), style, out);
}

void appendLinks(QStringView text, const Style &style, Builder &out)
{
    qsizetype cursor = 0;
    MarkdownLinkFinder links(text);
    MarkdownLink link;
    while (links.next(link)) {
        const QUrl url = address(link.target);
        if (url.isEmpty())
            continue; // shown as typed: its characters stay in the next stretch of text
        appendBare(text.sliced(cursor, link.start - cursor), style, out);
        Style linked = style;
        linked.link = url;
        // A label goes straight to a run: an address inside it is not linked again.
        appendRun(link.label.isEmpty() ? link.target : link.label, linked, out);
        cursor = link.end;
    }
    appendBare(text.sliced(cursor), style, out);
}

void appendPlain(QStringView segment, const Style &style, Builder &out)
{
    if (segment.isEmpty())
        return;
    const QString text = decoded(segment);
    const QRegularExpression &bold = patterns().bold;
    if (!bold.isValid()) {
        appendLinks(text, style, out);
        return;
    }
    qsizetype cursor = 0;
    QRegularExpressionMatchIterator matches = bold.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        appendLinks(QStringView(text).sliced(cursor, match.capturedStart() - cursor), style, out);
        Style strong = style;
        strong.intents |= Intent::StronglyEmphasized;
        appendLinks(match.capturedView(1), strong, out);
        cursor = match.capturedEnd();
    }
    appendLinks(QStringView(text).sliced(cursor), style, out);
}

bool hasMarkup(const QString &text)
{
    return text.contains(u'<') || text.contains(u'&') || text.contains(u'*') || text.contains(u'\\')
        || text.contains(u"http"_s);
}

// Calls visit(start, end) for every line; a line ends after a line feed, except one that follows
// a carriage return: the pair is one character (one grapheme cluster), and it does not end a line.
template <typename Visit> void forEachLine(QStringView text, Visit visit)
{
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
            visit(start, i + 1);
            start = i + 1;
        }
    }
    if (start < size)
        visit(start, size);
}

bool endsWithLineFeed(QStringView text)
{
    return text.endsWith(u'\n') && !text.endsWith(u"\r\n");
}

// Whether a line takes the right-to-left mark: by the words that lean each way, a tie going to
// the whole text's lean when there is any left-to-right word.
bool rightToLeftLine(QStringView line, bool wholeLean)
{
    qsizetype rtl = 0;
    qsizetype ltr = 0;
    const qsizetype size = line.size();
    qsizetype i = 0;
    while (i < size) {
        while (i < size && line[i].isSpace())
            ++i;
        qsizetype end = i;
        while (end < size && !line[end].isSpace())
            ++end;
        if (end > i) {
            if (const std::optional<bool> word = Bidi::lean(line.sliced(i, end - i)))
                ++(*word ? rtl : ltr);
        }
        i = end;
    }
    if (rtl != ltr)
        return rtl > ltr;
    return ltr > 0 && wholeLean;
}

// Whether `line` holds a letter that an isolate of `opener` begins with: a match starts nowhere
// else, and most lines of a long text hold none, so they need no search at all.
bool holdsIsolateStart(QStringView line, char16_t opener)
{
    const bool latin = opener == Bidi::leftToRightIsolate;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        const bool starts = latin
            ? (((u | 0x20) >= u'a' && (u | 0x20) <= u'z') || (u >= 0x00C0 && u <= 0x024F))
            : ((u >= 0x0590 && u <= 0x08FF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF));
        if (starts)
            return true;
    }
    return false;
}

// Copies the characters [start, end) of `from` into `out`, wrapping every match of the pattern
// in `opener` … U+2069. Each isolate takes the style of the character beside it inside the match,
// so that an invisible character never cuts a link or a bold run in two.
void appendIsolated(const Styled &from, qsizetype start, qsizetype end, const QRegularExpression &pattern,
    char16_t opener, qsizetype &runIndex, Builder &out)
{
    struct Insert
    {
        qsizetype at;
        char16_t unit;
    };
    const QStringView text(from.text);
    QList<Insert> inserts;
    if (pattern.isValid() && holdsIsolateStart(text.sliced(start, end - start), opener)) {
        QRegularExpressionMatchIterator matches = pattern.globalMatch(text.sliced(start, end - start));
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            inserts.append({start + match.capturedStart(), opener});
            inserts.append({start + match.capturedEnd(), Bidi::popIsolate});
        }
    }
    qsizetype next = 0;
    while (runIndex < from.runs.size() && from.runs[runIndex].start < end) {
        const Run &run = from.runs[runIndex];
        const qsizetype runEnd = run.start + run.length;
        const qsizetype a = std::max(run.start, start);
        const qsizetype b = std::min(runEnd, end);
        qsizetype cursor = a;
        while (next < inserts.size()) {
            const Insert &insert = inserts[next];
            const bool here = insert.unit == Bidi::popIsolate ? insert.at > a && insert.at <= b
                                                              : insert.at >= a && insert.at < b;
            if (!here)
                break;
            out.append(text.sliced(cursor, insert.at - cursor), run);
            out.append(QStringView(&insert.unit, 1), run);
            cursor = insert.at;
            ++next;
        }
        out.append(text.sliced(cursor, b - cursor), run);
        if (runEnd > end)
            break; // the run goes on into the next line
        ++runIndex;
    }
}

Styled slice(const Styled &styled, qsizetype start, qsizetype end)
{
    Builder out;
    auto run = std::upper_bound(styled.runs.cbegin(), styled.runs.cend(), start,
        [](qsizetype at, const Run &candidate) { return at < candidate.start; });
    if (run != styled.runs.cbegin())
        --run;
    for (; run != styled.runs.cend() && run->start < end; ++run) {
        const qsizetype a = std::max(run->start, start);
        const qsizetype b = std::min(run->start + run->length, end);
        if (b > a)
            out.append(QStringView(styled.text).sliced(a, b - a), *run);
    }
    return out.take();
}

} // namespace

Styled attributed(const QString &input)
{
    const QString text = wellFormed(input);
    Builder out;
    if (!hasMarkup(text)) {
        out.append(text, Style {});
        return out.take();
    }
    // A tag opens a copy of the style on top; a closing tag drops the top whatever its name.
    QList<Style> styles {Style {}};
    qsizetype cursor = 0;
    TagFinder tags(text);
    Tag tag;
    while (tags.next(tag)) {
        appendPlain(QStringView(text).sliced(cursor, tag.start - cursor), styles.last(), out);
        cursor = tag.end;
        if (tag.closing) {
            if (styles.size() > 1)
                styles.removeLast();
            continue;
        }
        Style style = styles.last();
        if (tag.anchor)
            style.link = address(decoded(tag.target)); // any other scheme also ends an outer link
        else
            style.intents |= Intents::fromInt(tag.intents);
        styles.append(style);
    }
    appendPlain(QStringView(text).sliced(cursor), styles.last(), out);
    return out.take();
}

Styled shown(const QString &text)
{
    const Styled rendered = attributed(text);
    const bool wholeLean = Bidi::lean(rendered.text).value_or(false);
    const Patterns &compiled = patterns();
    Builder out;
    qsizetype runIndex = 0;
    forEachLine(rendered.text, [&](qsizetype start, qsizetype end) {
        const bool rtl = rightToLeftLine(QStringView(rendered.text).sliced(start, end - start), wholeLean);
        const QChar mark = Bidi::mark(rtl);
        out.append(QStringView(&mark, 1), Intents(), QUrl());
        if (rtl)
            appendIsolated(rendered, start, end, compiled.latin, Bidi::leftToRightIsolate, runIndex, out);
        else
            appendIsolated(rendered, start, end, compiled.hebrew, Bidi::rightToLeftIsolate, runIndex, out);
    });
    return out.take();
}

QList<Block> blocks(const QString &text)
{
    const Styled marked = shown(text);
    const QStringView view(marked.text);
    struct Span
    {
        qsizetype start;
        qsizetype end;
        bool rtl;
    };
    QList<Span> spans;
    forEachLine(view, [&](qsizetype start, qsizetype end) {
        const QStringView line = view.sliced(start, end - start);
        const bool rtl = line.startsWith(QChar(Bidi::rightToLeftMark));
        const bool blank = std::all_of(line.begin(), line.end(), [](QChar c) {
            return c == QChar(Bidi::leftToRightMark) || c == QChar(Bidi::rightToLeftMark) || c.isSpace();
        });
        if (!spans.isEmpty() && (blank || spans.last().rtl == rtl))
            spans.last().end = end;
        else
            spans.append({start, end, rtl});
    });
    QList<Block> out;
    out.reserve(spans.size());
    for (const Span &span : spans) {
        const qsizetype end
            = endsWithLineFeed(view.sliced(span.start, span.end - span.start)) ? span.end - 1 : span.end;
        out.append({slice(marked, span.start, end), span.rtl});
    }
    return out;
}

QString directed(const QString &text)
{
    const bool wholeLean = Bidi::lean(text).value_or(false);
    const QStringView view(text);
    QString out;
    out.reserve(text.size() + text.size() / 16 + 1);
    qsizetype start = 0;
    const auto addLine = [&](qsizetype end) {
        const QStringView line = view.sliced(start, end - start);
        out += Bidi::mark(rightToLeftLine(line, wholeLean));
        out += line;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (view[i] == u'\n' && (i == 0 || view[i - 1] != u'\r')) {
            addLine(i);
            out += u'\n';
            start = i + 1;
        }
    }
    addLine(text.size());
    return out;
}

std::optional<bool> lean(QStringView text)
{
    return Bidi::lean(text);
}

} // namespace Markup
