/*
 * Turns Markdown into data in two independent stages. Parse splits a page into blocks line by
 * line, choosing a block by its first line and letting that block's reader take as many lines as
 * belong to it. The texts inside the blocks keep their inline marks, and inlineText resolves these
 * for one string at a time. There a single pass gathers nodes, delimiters and brackets, pairs them
 * into spans over node indexes, and a final sweep turns the spans into styled text. Both parsers
 * hold views into the caller's string and are used once, so that string has to outlive the run.
 */
#include "project_markdown.h"

#include <QHash>
#include <QHashFunctions>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <array>

#include "core/markup_text.h"

using namespace Qt::StringLiterals;

namespace ProjectMarkdown {

namespace {

// The factories below start here, so the fields a kind does not use keep their defaults and two
// blocks of one kind differ in their payload alone.
Block ofKind(Block::Kind kind, QString text = {})
{
    Block block;
    block.kind = kind;
    block.text = std::move(text);
    return block;
}

} // namespace

Block Block::heading(int level, QString text)
{
    // The level is stored unchecked; the parser passes 2 to 5.
    Block block = ofKind(Kind::Heading, std::move(text));
    block.level = level;
    return block;
}

Block Block::paragraph(QString text)
{
    return ofKind(Kind::Paragraph, std::move(text));
}

Block Block::list(QList<Item> items, bool ordered)
{
    Block block = ofKind(Kind::List);
    block.items = std::move(items);
    block.ordered = ordered;
    return block;
}

Block Block::taskList(QList<ProjectTask> tasks)
{
    Block block = ofKind(Kind::Tasks);
    block.tasks = std::move(tasks);
    return block;
}

Block Block::quote(QString text)
{
    return ofKind(Kind::Quote, std::move(text));
}

Block Block::code(QString text)
{
    return ofKind(Kind::Code, std::move(text));
}

Block Block::table(QStringList head, QList<QStringList> rows)
{
    Block block = ofKind(Kind::Table);
    block.head = std::move(head);
    block.rows = std::move(rows);
    return block;
}

Block Block::rule()
{
    return ofKind(Kind::Rule);
}

size_t qHash(const Item &item, size_t seed)
{
    return qHashMulti(seed, item.depth, item.text);
}

size_t qHash(const Block &block, size_t seed)
{
    // Only the payload of the block's kind is ever filled, so hashing every field hashes that.
    seed = qHashMulti(seed, int(block.kind), block.level, block.text, block.ordered);
    // Each range is hashed with the seed left by the one before, so the order of these lines is
    // part of the result.
    seed = qHashRange(block.items.cbegin(), block.items.cend(), seed);
    seed = qHashRange(block.tasks.cbegin(), block.tasks.cend(), seed);
    seed = qHashRange(block.head.cbegin(), block.head.cend(), seed);
    for (const QStringList &row : block.rows)
        seed = qHashRange(row.cbegin(), row.cend(), seed);
    return seed;
}

QStringView trimmed(QStringView text)
{
    // Space separators include the no-break space. Line feeds are not trimmed here, and the answer
    // is a view into the same text.
    return Markup::trimmedBy(
        text, [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; });
}

namespace {

// ---- Blocks ----

// "[label]: " at the start of a line: a link reference, which the pages never show.
const QRegularExpression &referencePattern()
{
    // Compiled on the first call and shared afterwards. The label needs at least one character and
    // the colon a blank after it: "[a]: x" matches, "[a]:x" does not.
    static const QRegularExpression pattern = [] {
        QRegularExpression compiled(uR"(^\[[^\]]+\]:[\t\n\f\r\p{Z}])"_s);
        compiled.optimize();
        return compiled;
    }();
    return pattern;
}

bool isReference(QStringView trimmedLine)
{
    // Spares other lines the copy into a string and the regular expression.
    if (!trimmedLine.startsWith(u'['))
        return false;
    // The engine matches nothing in invalid UTF-16; a lone half reads as any other letter here.
    return referencePattern().match(Markup::wellFormed(trimmedLine.toString())).hasMatch();
}

bool isFence(QStringView trimmedLine)
{
    // Only the start of the line counts, so "```cpp" and a run of four backquotes open a block
    // too.
    return trimmedLine.startsWith(u"```") || trimmedLine.startsWith(u"~~~");
}

struct Heading
{
    int level = 0;
    QString text;
};

std::optional<Heading> heading(QStringView raw)
{
    // Counted on the raw line, so an indented "#" is no heading.
    qsizetype marks = 0;
    while (marks < raw.size() && raw[marks] == u'#')
        ++marks;
    // Five marks or more, or marks without a space straight after them, leave the line to the
    // later block kinds.
    if (marks < 1 || marks > 4 || marks >= raw.size() || raw[marks] != u' ')
        return std::nullopt;
    // The level is one more than the marks: "# Title" gives 2 and "#### Title" gives 5. Marks at
    // the end of the line stay in the text.
    return Heading {int(marks) + 1, trimmed(raw.sliced(marks)).toString()};
}

struct ListLine
{
    int depth = 0;
    bool ordered = false;
    // A view into the line; list() copies it, because continuation lines may be added to it.
    QStringView text;
};

std::optional<ListLine> item(QStringView raw)
{
    qsizetype spaces = 0;
    while (spaces < raw.size() && raw[spaces] == u' ')
        ++spaces;
    // There are just two depths: two spaces or ten both give 1. A tab is not counted as a space,
    // so a line indented with a tab is no item.
    const int depth = spaces >= 2 ? 1 : 0;
    const QStringView rest = raw.sliced(spaces);
    if (rest.size() >= 2 && (rest[0] == u'-' || rest[0] == u'*' || rest[0] == u'+') && rest[1] == u' ')
        return ListLine {depth, false, trimmed(rest.sliced(2))};
    // A number in any script: every code point that Unicode counts as numeric.
    qsizetype run = 0;
    while (run < rest.size()) {
        char32_t point = rest[run].unicode();
        qsizetype width = 1;
        // A numeral outside the basic plane takes two UTF-16 units; it is tested as one code point
        // and skipped as two units.
        if (rest[run].isHighSurrogate() && run + 1 < rest.size() && rest[run + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(rest[run], rest[run + 1]);
            width = 2;
        }
        if (!QChar::isNumber(point))
            break;
        run += width;
    }
    // The length test comes before the two reads that follow. In "12. x" run is 2, so rest[2] is
    // the dot, rest[3] the space, and the text starts at 4.
    if (run == 0 || run + 2 > rest.size() || (rest[run] != u'.' && rest[run] != u')')
        || rest[run + 1] != u' ')
        return std::nullopt;
    return ListLine {depth, true, trimmed(rest.sliced(run + 2))};
}

QStringList cells(QStringView raw)
{
    // "| a | b |" loses its outer bars and gives "a" and "b"; a lone "|" gives one empty cell.
    // Rows are not matched to the head, so a row may have fewer or more cells than it.
    QStringView line = trimmed(raw);
    if (line.startsWith(u'|'))
        line = line.sliced(1);
    if (line.endsWith(u'|'))
        line.chop(1);
    QStringList out;
    qsizetype start = 0;
    while (true) {
        const qsizetype bar = line.indexOf(u'|', start);
        out.append(trimmed(line.sliced(start, (bar < 0 ? line.size() : bar) - start)).toString());
        if (bar < 0)
            return out;
        start = bar + 1;
    }
}

// The separator row under a table's head: bars, dashes, colons and spaces, with a dash.
bool isSeparator(QStringView trimmedLine)
{
    bool dash = false;
    for (const QChar c : trimmedLine) {
        if (c == u'-')
            dash = true;
        else if (c != u'|' && c != u':' && c != u' ')
            return false;
    }
    return dash;
}

bool isRule(QStringView trimmedLine)
{
    // Three or more of one mark with spaces between them allowed, so "- - -" counts. An empty line
    // has a count of 0 and fails.
    QChar mark;
    qsizetype count = 0;
    for (const QChar c : trimmedLine) {
        if (c == u' ')
            continue;
        if (count == 0 && c != u'-' && c != u'*' && c != u'_')
            return false;
        // A mark that differs from the one before it rules the line out, so "-*-" is not a rule.
        if (count > 0 && c != mark)
            return false;
        mark = c;
        ++count;
    }
    return count >= 3;
}

class Parser
{
public:
    // The two lists share their indexes: m_trimmed[i] is m_lines[i] without its outer blanks.
    // Readers take the raw line where indentation matters and the trimmed one elsewhere.
    explicit Parser(QStringView text)
        : m_lines(Markup::lines(text))
    {
        m_trimmed.reserve(m_lines.size());
        for (const QStringView line : std::as_const(m_lines))
            m_trimmed.append(trimmed(line));
    }

    QList<Block> run()
    {
        qsizetype at = 0;
        // Ends because step answers a line beyond the one it was given. That may be one past the
        // end of the list, after a code block that was never closed.
        while (at < m_lines.size())
            at = step(at);
        // A member is not moved from implicitly, hence the explicit move; the parser is spent
        // afterwards.
        return std::move(m_blocks);
    }

private:
    // Reads the block that begins at line `at` and answers the line after it.
    qsizetype step(qsizetype at)
    {
        // The order of the tests decides between kinds that look alike. A rule is tried before a
        // list, or "* * *" would become an item with the text "* *".
        const QStringView raw = m_lines[at];
        const QStringView line = m_trimmed[at];
        if (line.isEmpty() || isReference(line))
            return at + 1;
        if (isFence(line))
            return code(at);
        if (std::optional<Heading> found = heading(raw)) {
            m_blocks.append(Block::heading(found->level, std::move(found->text)));
            return at + 1;
        }
        if (isRule(line)) {
            m_blocks.append(Block::rule());
            return at + 1;
        }
        // A bar alone does not make a table: without a separator on the next line, this line
        // becomes a paragraph. The separator itself needs no bar, so "---" will do.
        if (line.startsWith(u'|') && at + 1 < m_lines.size() && isSeparator(m_trimmed[at + 1]))
            return table(at);
        if (line.startsWith(u'>'))
            return quote(at);
        if (item(raw))
            return list(at);
        return paragraph(at);
    }

    qsizetype code(qsizetype at)
    {
        // The first three characters decide what closes the block, so "~~~" inside a backquote
        // fence is content. The closing line may have more text after its fence, which is dropped.
        const QStringView fence = m_trimmed[at].first(3);
        qsizetype end = at + 1;
        while (end < m_lines.size() && !m_trimmed[end].startsWith(fence))
            ++end;
        QString text;
        for (qsizetype i = at + 1; i < end; ++i) {
            // The break goes before a line and not after it, so blank lines at the start are kept
            // and the text does not end in an extra break.
            if (i > at + 1)
                text += u'\n';
            // Taken raw, because indentation is part of the code.
            text += m_lines[i];
        }
        m_blocks.append(Block::code(std::move(text)));
        return end + 1; // past the closing fence, or past the end when the block never closed
    }

    qsizetype table(qsizetype at)
    {
        QList<QStringList> rows;
        // Skips the head and the separator, which step has already checked. A table without rows
        // is still a table.
        qsizetype end = at + 2;
        for (; end < m_lines.size() && m_trimmed[end].startsWith(u'|'); ++end)
            rows.append(cells(m_lines[end]));
        m_blocks.append(Block::table(cells(m_lines[at]), std::move(rows)));
        return end;
    }

    qsizetype quote(qsizetype at)
    {
        QString text;
        qsizetype end = at;
        for (; end < m_lines.size() && m_trimmed[end].startsWith(u'>'); ++end) {
            // One mark and at most one space come off, so "> > x" leaves "> x". Unlike a
            // paragraph, a quote keeps its line breaks.
            QStringView rest = m_trimmed[end].sliced(1);
            if (rest.startsWith(u' '))
                rest = rest.sliced(1);
            if (end > at)
                text += u'\n';
            text += rest;
        }
        m_blocks.append(Block::quote(std::move(text)));
        return end;
    }

    // Works in two passes: the first gathers the items with their continuation lines, the second
    // cuts them into lists and task lists. A task may span lines, so it is parsed after its text
    // is complete.
    qsizetype list(qsizetype at)
    {
        struct Entry
        {
            Item item;
            bool ordered;
        };
        QList<Entry> run;
        qsizetype end = at;
        for (; end < m_lines.size(); ++end) {
            // Tried before the continuation test, so "  - x" is a new item at depth 1 and not more
            // text for the item above. A blank line matches neither and ends the run.
            if (const std::optional<ListLine> found = item(m_lines[end])) {
                run.append({Item {found->depth, found->text.toString()}, found->ordered});
            } else if (!m_trimmed[end].isEmpty() && m_lines[end].startsWith(u"  ")) {
                // The run is not empty here, since step calls list() only when the line at its
                // start is an item. "- a" followed by "  b" becomes "a b".
                QString &last = run.last().item.text;
                last += u' ';
                last += m_trimmed[end];
            } else {
                break;
            }
        }

        // Tasks cut the run into blocks; every list cut from it takes the run's first flag.
        const bool ordered = run.first().ordered;
        QList<Item> items;
        QList<ProjectTask> tasks;
        for (Entry &entry : run) {
            std::optional<ProjectTask> task;
            // A numbered item is not tried as a task. The count passed in is the task's ordinal on
            // the page.
            if (!entry.ordered)
                task = ProjectTask::parse(m_taskCount, entry.item.text);
            if (task) {
                // The gathered items go out before the task, which keeps page order: items a and
                // b, task c, item d give a list, a task list and a list.
                if (!items.isEmpty())
                    m_blocks.append(Block::list(std::exchange(items, {}), ordered));
                tasks.append(std::move(*task));
                // Advances only for an accepted task, so ordinals run from 0 without gaps across
                // the whole page. Checklist keys are looked up by ordinal, so a change here would
                // shift ticks to other tasks.
                ++m_taskCount;
            } else {
                if (!tasks.isEmpty())
                    m_blocks.append(Block::taskList(std::exchange(tasks, {})));
                items.append(std::move(entry.item));
            }
        }
        // At most one of the two lists still has entries, because adding to one flushes the other.
        if (!items.isEmpty())
            m_blocks.append(Block::list(std::move(items), ordered));
        if (!tasks.isEmpty())
            m_blocks.append(Block::taskList(std::move(tasks)));
        return end;
    }

    bool endsParagraph(qsizetype at) const
    {
        // Headings and items are tested on the raw line, as in step, because their indentation
        // counts.
        const QStringView line = m_trimmed[at];
        return line.isEmpty() || line.startsWith(u'>') || line.startsWith(u'|') || line.startsWith(u"```")
            || heading(m_lines[at]) || item(m_lines[at]);
    }

    qsizetype paragraph(qsizetype at)
    {
        // The first line is taken without asking endsParagraph. A line such as "| a |" with no
        // separator below would fail that test, and taking nothing would leave run() on the same
        // line forever.
        QString text = m_trimmed[at].toString();
        qsizetype end = at + 1;
        for (; end < m_lines.size() && !endsParagraph(end); ++end) {
            text += u' ';
            text += m_trimmed[end];
        }
        m_blocks.append(Block::paragraph(std::move(text)));
        return end;
    }

    QList<QStringView> m_lines;
    QList<QStringView> m_trimmed;
    QList<Block> m_blocks;
    // Lives in the parser and not in list(), since the numbering continues from one list to the
    // next.
    int m_taskCount = 0;
};

// ---- Inline text ----

bool isAsciiPunctuation(char32_t c)
{
    // The four ASCII ranges between and around the digits and letters. These are the characters a
    // backslash can escape; before anything else the backslash shows as typed.
    return (c >= u'!' && c <= u'/') || (c >= u':' && c <= u'@') || (c >= u'[' && c <= u'`')
        || (c >= u'{' && c <= u'~');
}

bool isWhite(char32_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r'
        || QChar::category(c) == QChar::Separator_Space;
}

bool isPunctuation(char32_t c)
{
    // Symbols such as a currency sign count too, which affects which side of a mark run can open
    // or close.
    return isAsciiPunctuation(c) || QChar::isPunct(c) || QChar::isSymbol(c);
}

// The inline marks in the manner of CommonMark: code spans bind first, then links close at
// their "]" with the emphasis inside them settled, then the rest of the emphasis. Emphasis
// follows the delimiter-run rules (flanking, intraword "_", the rule of three) with the bound
// on openers that keeps the pass linear; every lookup of a closing mark is indexed, never a
// scan of the rest of the text, so a long line of unmatched marks stays linear too.
class InlineParser
{
public:
    explicit InlineParser(QStringView text)
        : m_text(text)
    { }

    Markup::Styled run()
    {
        qsizetype at = 0;
        while (at < m_text.size()) {
            const QChar c = m_text[at];
            if (c == u'\\' && at + 1 < m_text.size() && isAsciiPunctuation(m_text[at + 1].unicode())) {
                // The backslash is left out and its character goes in as plain text, so "\*" shows
                // a star that cannot take part in emphasis.
                literal(at + 1, at + 2);
                at += 2;
            } else if (c == u'`') {
                at = codeSpan(at);
            } else if (c == u'*' || c == u'_' || c == u'~') {
                at = delimiterRun(at);
            } else if (c == u'!' && at + 1 < m_text.size() && m_text[at + 1] == u'[') {
                // An image opener takes two characters as one node, so both vanish together if the
                // image is completed.
                openBracket(at, true);
                at += 2;
            } else if (c == u'[') {
                openBracket(at, false);
                at += 1;
            } else if (c == u']') {
                at = closeBracket(at);
            } else if (c == u'<') {
                at = autolink(at);
            } else {
                literal(at, at + 1);
                ++at;
            }
        }
        // The last plain text has to be a node before build() counts them. The marks still listed
        // are then paired down to the very first.
        flush();
        emphasis(-1);
        return build();
    }

private:
    // Every piece of the result is a stretch of the text itself, so a long line of marks costs
    // no allocation per mark.
    struct Node
    {
        // Nodes are appended and not removed, so the indexes held by delimiters, brackets and
        // spans stay right. A mark that has been used up is just an empty text.
        QStringView text;
        bool code = false;
    };
    struct Delimiter
    {
        QChar mark;
        int length = 0; // of the whole run, for the rule of three
        int left = 0; // not yet used
        bool canOpen = false;
        bool canClose = false;
        // Index of the node that shows the marks; its text gets shorter as left goes down.
        qsizetype node = 0;
        // Links of a list within m_delimiters, kept as indexes because a growing vector may move
        // its elements.
        qsizetype previous = -1;
        qsizetype next = -1;
    };
    struct Bracket
    {
        qsizetype node = 0;
        bool image = false;
        qsizetype bottom = -1; // the top delimiter when the bracket opened
        // Serial number of the bracket, compared with m_lastLinkOrder to tell whether it opened
        // before the last link's.
        qsizetype order = 0;
    };
    // The first four values index the arrays in build(), so None has to stay last.
    enum class Mark { Emphasis, Strong, Strike, Link, None };
    struct Span
    {
        qsizetype open; // the styled nodes lie strictly between these two
        qsizetype close;
        Mark mark;
        // Index into m_links, set for links only.
        qsizetype link = -1;
    };

    // Text shown as typed: [from, to) of the text, joined to the stretch before when it follows on.
    void literal(qsizetype from, qsizetype to)
    {
        // Text that does not follow on starts a new stretch. In "a\*b" the "a" ends at 1 and the
        // star starts at 2, so "a" is flushed; "b" starts at 3, where the star ended, and joins it
        // as "*b".
        if (m_pendingEnd != from)
            flush();
        if (m_pendingStart < 0)
            m_pendingStart = from;
        m_pendingEnd = to;
    }

    void flush()
    {
        if (m_pendingStart >= 0)
            m_nodes.push_back(Node {m_text.sliced(m_pendingStart, m_pendingEnd - m_pendingStart), false});
        m_pendingStart = -1;
        m_pendingEnd = -1;
    }

    qsizetype addNode(QStringView text, bool code = false)
    {
        // Pending text comes earlier on the line, so it must become a node first, or the pieces
        // would change places.
        flush();
        m_nodes.push_back(Node {text, code});
        return qsizetype(m_nodes.size()) - 1;
    }

    char32_t pointBefore(qsizetype at) const
    {
        // The edge of the text reads as a line break and so as white, which lets a mark open at
        // the very start and, through pointAt, close at the very end.
        if (at <= 0)
            return u'\n';
        if (at >= 2 && m_text[at - 1].isLowSurrogate() && m_text[at - 2].isHighSurrogate())
            return QChar::surrogateToUcs4(m_text[at - 2], m_text[at - 1]);
        return m_text[at - 1].unicode();
    }

    char32_t pointAt(qsizetype at) const
    {
        if (at >= m_text.size())
            return u'\n';
        if (at + 1 < m_text.size() && m_text[at].isHighSurrogate() && m_text[at + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(m_text[at], m_text[at + 1]);
        return m_text[at].unicode();
    }

    qsizetype runLength(qsizetype at) const
    {
        qsizetype end = at;
        while (end < m_text.size() && m_text[end] == m_text[at])
            ++end;
        return end - at;
    }

    // The start of the first run of exactly `length` backquotes at or after `from`, or -1.
    qsizetype closingTicks(qsizetype length, qsizetype from)
    {
        // Built on the first backquote in a single pass: run length to start positions, in rising
        // order as the binary search needs. "`a``b`" gives 0 and 5 for length 1, and 2 for length
        // 2.
        if (!m_ticksIndexed) {
            m_ticksIndexed = true;
            for (qsizetype i = 0; i < m_text.size();) {
                if (m_text[i] != u'`') {
                    ++i;
                    continue;
                }
                const qsizetype run = runLength(i);
                m_ticks[run].append(i);
                i += run;
            }
        }
        const auto runs = m_ticks.constFind(length);
        if (runs == m_ticks.cend())
            return -1;
        const auto found = std::lower_bound(runs->cbegin(), runs->cend(), from);
        return found == runs->cend() ? -1 : *found;
    }

    qsizetype codeSpan(qsizetype at)
    {
        const qsizetype length = runLength(at);
        const qsizetype close = closingTicks(length, at + length);
        // The whole run turns into text; no shorter part of it is tried as an opener.
        if (close < 0) {
            literal(at, at + length);
            return at + length;
        }
        // Taken straight from the text, so backslashes and marks inside code show as typed. For
        // "`a``b`" the close is at 5 and the content is "a``b".
        QStringView content = m_text.sliced(at + length, close - at - length);
        // "`` `x` ``": one space inside each end lets a code span begin or end with a backquote.
        if (content.size() >= 2 && content.startsWith(u' ') && content.endsWith(u' ')
            && !std::all_of(content.begin(), content.end(), [](QChar c) { return c == u' '; }))
            content = content.sliced(1, content.size() - 2);
        addNode(content, true);
        return close + length;
    }

    qsizetype delimiterRun(qsizetype at)
    {
        const QChar mark = m_text[at];
        const qsizetype length = runLength(at);
        if (mark == u'~' && length > 2) { // only "~" and "~~" strike through
            literal(at, at + length);
            return at + length;
        }
        const char32_t before = pointBefore(at);
        const char32_t after = pointAt(at + length);
        // A run can open when it leans on the text after it and close when it leans on the text
        // before it. The star in "a * b" has white on both sides, does neither and stays text.
        const bool left
            = !isWhite(after) && (!isPunctuation(after) || isWhite(before) || isPunctuation(before));
        const bool right
            = !isWhite(before) && (!isPunctuation(before) || isWhite(after) || isPunctuation(after));
        Delimiter delimiter;
        delimiter.mark = mark;
        delimiter.length = int(std::min<qsizetype>(length, 1 << 30));
        delimiter.left = delimiter.length;
        if (mark == u'_') { // never inside a word: snake_case stays as written
            // In snake_case the mark has letters on both sides, so left and right both hold and
            // neither neighbour is punctuation: it can neither open nor close.
            delimiter.canOpen = left && (!right || isPunctuation(before));
            delimiter.canClose = right && (!left || isPunctuation(after));
        } else {
            delimiter.canOpen = left;
            delimiter.canClose = right;
        }
        delimiter.node = addNode(m_text.sliced(at, length));
        delimiter.previous = m_top;
        // The size before the push is the index the new delimiter is about to get.
        if (m_top >= 0)
            m_delimiters[m_top].next = qsizetype(m_delimiters.size());
        m_top = qsizetype(m_delimiters.size());
        m_delimiters.push_back(delimiter);
        return at + length;
    }

    void openBracket(qsizetype at, bool image)
    {
        const qsizetype node = addNode(m_text.sliced(at, image ? 2 : 1));
        // The current top is remembered so that closing this bracket pairs just the marks inside
        // it. If it never closes as a link or image, its node shows as typed.
        m_brackets.append(Bracket {node, image, m_top, m_bracketOrder++});
    }

    // The end of the inline target "(…)" that begins at `open`, and the target; or -1.
    std::pair<qsizetype, QString> target(qsizetype open)
    {
        // One pass over the text prepares every later call. m_partner maps a "(" to its ")" or -1,
        // and m_blanks[i] counts the blanks before position i.
        if (!m_parensIndexed) {
            m_parensIndexed = true;
            m_partner.fill(-1, m_text.size());
            m_blanks.resize(m_text.size() + 1);
            QList<qsizetype> opened;
            for (qsizetype i = 0; i < m_text.size(); ++i) {
                m_blanks[i + 1] = m_blanks[i] + (isWhite(m_text[i].unicode()) ? 1 : 0);
                const QChar c = m_text[i];
                if (c == u'\\' && i + 1 < m_text.size() && isAsciiPunctuation(m_text[i + 1].unicode())) {
                    ++i;
                    // The skipped character needs its entry as well, because later counts build on
                    // it. It is punctuation, so the count stays the same.
                    m_blanks[i + 1] = m_blanks[i];
                } else if (c == u'(') {
                    opened.append(i);
                } else if (c == u')' && !opened.isEmpty()) {
                    // The last one opened is the innermost: in "(a(b)c)" the pairs are 2 with 4
                    // and 0 with 6.
                    m_partner[opened.takeLast()] = i;
                }
            }
        }
        const qsizetype close = m_partner[open];
        if (close < 0)
            return {-1, {}};
        // Spaces may stand round the target; none inside it.
        const QStringView inside = m_text.sliced(open + 1, close - open - 1);
        qsizetype start = open + 1;
        qsizetype end = close;
        while (start < end && isWhite(m_text[start].unicode()))
            ++start;
        while (end > start && isWhite(m_text[end - 1].unicode()))
            --end;
        // Equal counts at both ends mean no blank between them, without a scan. "(a b)" differs by
        // one and is refused, and so is an address with a title after it.
        if (m_blanks[end] != m_blanks[start] || inside.isEmpty())
            return {-1, {}};
        QString out;
        const QStringView written = m_text.sliced(start, end - start);
        out.reserve(written.size());
        for (qsizetype i = 0; i < written.size(); ++i) {
            // Drops the backslash and keeps the character it escapes, so an address can contain an
            // unpaired parenthesis.
            if (written[i] == u'\\' && i + 1 < written.size() && isAsciiPunctuation(written[i + 1].unicode()))
                ++i;
            out += written[i];
        }
        return {close + 1, out};
    }

    qsizetype closeBracket(qsizetype at)
    {
        if (m_brackets.isEmpty()) {
            literal(at, at + 1);
            return at + 1;
        }
        // Taken off whatever happens next, so an opener gets one try. In "[a [b](u) c](v)" the
        // inner link has order 1, and the outer bracket, order 0, is then left as text.
        const Bracket opener = m_brackets.takeLast();
        // A link holds no link: brackets opened before the last link's are text.
        if (!opener.image && opener.order < m_lastLinkOrder) {
            literal(at, at + 1);
            return at + 1;
        }
        // The parenthesis has to follow at once: "[a] (b)" is plain text.
        const bool parenthesised = at + 1 < m_text.size() && m_text[at + 1] == u'(';
        const auto [end, address] = parenthesised ? target(at + 1) : std::pair<qsizetype, QString> {-1, {}};
        if (end < 0) {
            literal(at, at + 1);
            return at + 1;
        }
        const QUrl url = opener.image ? QUrl() : Markup::address(address);
        if (!opener.image && url.isEmpty()) {
            // Not a link we would open: the brackets and the target show as typed.
            literal(at, end);
            return end;
        }
        // The end of the label must be a node before the span below takes the node count as its
        // end.
        flush();
        emphasis(opener.bottom);
        // Cuts off the marks left over inside the label, so none of them can pair with a mark
        // outside it.
        m_top = opener.bottom;
        if (m_top >= 0)
            m_delimiters[m_top].next = -1;
        // Hides the opening "[" or "![" and leaves the node in place for the indexes' sake. The
        // "]" was not added as a node.
        m_nodes[opener.node].text = {};
        if (!opener.image) {
            // An address in angle brackets inside the label gives way to the link round it. Every
            // span made since the bracket opened lies inside it, at the end of the list.
            for (qsizetype i = m_spans.size() - 1; i >= 0 && m_spans[i].open >= opener.node; --i) {
                if (m_spans[i].mark == Mark::Link)
                    m_spans[i].mark = Mark::None;
            }
            // The close is one past the label's last node, the index the next node will get. The
            // link index is read before the append below, so these two lines must keep their
            // order.
            m_spans.append(Span {opener.node, qsizetype(m_nodes.size()), Mark::Link, m_links.size()});
            m_links.append(url);
            // Images do not set this, so a link may hold an image.
            m_lastLinkOrder = opener.order;
        }
        // An image shows its description, without its address.
        return end;
    }

    // <https://…>: an address in angle brackets, when we would open it.
    qsizetype autolink(qsizetype at)
    {
        qsizetype end = at + 1;
        while (end < m_text.size() && m_text[end] != u'>' && m_text[end] != u'<'
            && !isWhite(m_text[end].unicode()))
            ++end;
        if (end < m_text.size() && m_text[end] == u'>') {
            const QStringView address = m_text.sliced(at + 1, end - at - 1);
            const QUrl url = Markup::address(address);
            if (!url.isEmpty()) {
                const qsizetype node = addNode(address);
                // Covers the address node alone. For the very first node the open end is -1, which
                // build() turns into index 0.
                m_spans.append(Span {node - 1, node + 1, Mark::Link, m_links.size()});
                m_links.append(url);
                return end + 1;
            }
        }
        // Only the "<" becomes text; what follows it is read again, so marks after it still work.
        literal(at, at + 1);
        return at + 1;
    }

    void unlink(qsizetype index)
    {
        // Takes the entry out of the list but leaves it in the vector, so the indexes of the
        // others hold.
        Delimiter &d = m_delimiters[index];
        if (d.previous >= 0)
            m_delimiters[d.previous].next = d.next;
        if (d.next >= 0)
            m_delimiters[d.next].previous = d.previous;
        else
            m_top = d.previous;
    }

    static int bound(const Delimiter &closer)
    {
        // Gives each sort of closer its own slot below 18: stars use 0 to 5, underscores 6 to 11,
        // tildes 12 and 13. A closing "_" that cannot open gives 6 + 0 + 1 = 7.
        const int mark = closer.mark == u'*' ? 0 : closer.mark == u'_' ? 1 : 2;
        const int kind
            = closer.mark == u'~' ? closer.length - 1 : (closer.canOpen ? 3 : 0) + closer.length % 3;
        return mark * 6 + kind;
    }

    // Pairs the emphasis marks above `bottom`, innermost closers first.
    void emphasis(qsizetype bottom)
    {
        if (m_top == bottom)
            return;
        // Walks down to the lowest mark above bottom; the main loop then goes up from there.
        qsizetype closer = m_top;
        while (m_delimiters[closer].previous != bottom)
            closer = m_delimiters[closer].previous;
        // For each sort of closer, the point at which an earlier search came up empty. Later
        // closers of that sort stop there, which avoids repeated walks over the same marks.
        std::array<qsizetype, 18> openersBottom;
        openersBottom.fill(bottom);
        while (closer >= 0) {
            Delimiter &close = m_delimiters[closer];
            if (!close.canClose) {
                closer = close.next;
                continue;
            }
            const int key = bound(close);
            qsizetype opener = close.previous;
            bool found = false;
            while (opener >= 0 && opener != bottom && opener != openersBottom[key]) {
                const Delimiter &open = m_delimiters[opener];
                if (open.canOpen && open.mark == close.mark) {
                    // Tildes need equal runs. For the others, in "*a**b*" the "**" can open and
                    // close, and 2 + 1 is a multiple of three, so it pairs with neither star; the
                    // outer two, 1 + 1, pair round "a**b".
                    if (close.mark == u'~')
                        found = open.length == close.length;
                    else
                        found = !((close.canOpen || open.canClose) && close.length % 3 != 0
                            && (open.length + close.length) % 3 == 0);
                    if (found)
                        break;
                }
                opener = open.previous;
            }
            if (!found) {
                openersBottom[key] = close.previous;
                const qsizetype next = close.next;
                // A run that can also open stays in the list, as a later closer may still need it.
                if (!close.canOpen)
                    unlink(closer);
                closer = next;
                continue;
            }
            Delimiter &open = m_delimiters[opener];
            // "***a***" takes two rounds: first two marks from each side for strong, then the
            // remaining one for emphasis. Tildes go in one step.
            const int used = close.mark == u'~' ? close.left : (close.left >= 2 && open.left >= 2 ? 2 : 1);
            open.left -= used;
            close.left -= used;
            // The opener gives up marks at its end and the closer at its start, next to the text
            // between them. "**a*" therefore shows one star followed by an emphasised "a".
            m_nodes[open.node].text.chop(used);
            m_nodes[close.node].text = m_nodes[close.node].text.sliced(used);
            const Mark mark = close.mark == u'~' ? Mark::Strike : used == 2 ? Mark::Strong : Mark::Emphasis;
            m_spans.append(Span {open.node, close.node, mark});
            // The marks between the pair can no longer pair across it.
            open.next = closer;
            close.previous = opener;
            if (open.left == 0)
                unlink(opener);
            // A closer with marks left stays current and looks for another opener.
            if (close.left == 0) {
                const qsizetype next = close.next;
                unlink(closer);
                closer = next;
            }
        }
    }

    Markup::Styled build() const
    {
        const qsizetype count = qsizetype(m_nodes.size());
        // Each list holds changes in depth: one up at the first node of a span, one down after its
        // last. The extra slot is for a span that closes at the node count.
        std::array<QList<int>, 4> depth;
        for (QList<int> &d : depth)
            d.fill(0, count + 1);
        QList<qsizetype> linkOf(count + 1, -1);
        for (const Span &span : m_spans) {
            // With nothing between its ends, a span would set linkOf on a node outside it.
            if (span.mark == Mark::None || span.close - span.open < 2)
                continue;
            QList<int> &d = depth[int(span.mark)];
            ++d[span.open + 1];
            --d[span.close];
            if (span.mark == Mark::Link)
                linkOf[span.open + 1] = span.link;
        }
        Markup::StyledBuilder out;
        // Depths and not flags, so the end of an inner emphasis does not switch off one that
        // surrounds it.
        std::array<int, 4> open {};
        qsizetype link = -1;
        for (qsizetype i = 0; i < count; ++i) {
            for (int m = 0; m < 4; ++m)
                open[m] += depth[m][i];
            // One variable is enough because links do not overlap: closeBracket cancels an address
            // inside a label and refuses a link round another link.
            if (linkOf[i] >= 0)
                link = linkOf[i];
            Markup::Intents intents;
            if (open[int(Mark::Emphasis)] > 0)
                intents |= Markup::Intent::Emphasized;
            if (open[int(Mark::Strong)] > 0)
                intents |= Markup::Intent::StronglyEmphasized;
            if (open[int(Mark::Strike)] > 0)
                intents |= Markup::Intent::Strikethrough;
            if (m_nodes[i].code)
                intents |= Markup::Intent::Code;
            out.append(m_nodes[i].text, intents, open[int(Mark::Link)] > 0 ? m_links[link] : QUrl());
        }
        return out.take();
    }

    QStringView m_text;
    // Pending plain text that is not yet a node; -1 in both when there is none.
    qsizetype m_pendingStart = -1;
    qsizetype m_pendingEnd = -1;
    std::vector<Node> m_nodes;
    std::vector<Delimiter> m_delimiters;
    // The last delimiter in the list, or -1 when the list is empty.
    qsizetype m_top = -1;
    QList<Bracket> m_brackets;
    qsizetype m_bracketOrder = 0;
    qsizetype m_lastLinkOrder = -1;
    QList<Span> m_spans;
    QList<QUrl> m_links;
    // A flag of its own, because the index may be built lazily once and is not to be rebuilt.
    bool m_ticksIndexed = false;
    QHash<qsizetype, QList<qsizetype>> m_ticks;
    bool m_parensIndexed = false;
    QList<qsizetype> m_partner;
    // One longer than the text, so a count exists for the position after the last character too.
    QList<qsizetype> m_blanks;
};

} // namespace

QList<Block> parse(const QString &text)
{
    // The blocks hold their own copies of the text, so they outlast both the parser and its input.
    return Parser(text).run();
}

Markup::Styled inlineText(const QString &text)
{
    // A new parser for each string, so a mark left open in one text cannot close in another.
    return InlineParser(text).run();
}

} // namespace ProjectMarkdown
