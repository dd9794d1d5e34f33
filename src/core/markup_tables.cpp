#include "markup.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

#include "core/markup_text.h"

using namespace Qt::StringLiterals;

namespace Markup {

namespace {

// Cells and fences lose plain spaces and tabs at their ends; any other blank is part of them.
QStringView trimmedOfSpacesAndTabs(QStringView line)
{
    return trimmedBy(line, [](QChar c) { return c == u' ' || c == u'\t'; });
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// The line's characters, counted as grapheme clusters, so that a "|" or a backslash carrying a
// combining mark is neither a separator nor an escape.
QList<QStringView> characters(QStringView line)
{
    QList<QStringView> out;
    out.reserve(line.size());
    // Below U+0300 nothing joins a character to the one before it (a carriage return and line
    // feed pair cannot occur: lines are cut at line feeds), so each code unit is a character.
    if (std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x0300; })) {
        for (qsizetype i = 0; i < line.size(); ++i)
            out.append(line.sliced(i, 1));
        return out;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line.data(), line.size());
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        out.append(line.sliced(start, end - start));
        start = end;
    }
    return out;
}

QStringList cells(QStringView line)
{
    QList<QStringView> chars = characters(trimmedOfSpacesAndTabs(line));
    if (!chars.isEmpty() && chars.first() == u"|")
        chars.removeFirst();
    if (!chars.isEmpty() && chars.last() == u"|" && !(chars.size() > 1 && chars[chars.size() - 2] == u"\\"))
        chars.removeLast();
    QStringList out;
    QString cell;
    bool escaped = false;
    for (const QStringView c : std::as_const(chars)) {
        if (escaped) {
            if (c != u"|")
                cell += u'\\';
            cell += c;
            escaped = false;
        } else if (c == u"\\") {
            escaped = true;
        } else if (c == u"|") {
            out.append(trimmedOfSpacesAndTabs(cell).toString());
            cell.clear();
        } else {
            cell += c;
        }
    }
    if (escaped)
        cell += u'\\';
    out.append(trimmedOfSpacesAndTabs(cell).toString());
    return out;
}

bool isDelimiter(QStringView line, qsizetype count)
{
    // "^:?-+:?$", where "$" also takes one final line break before the end.
    static const QRegularExpression cell = [] {
        QRegularExpression pattern(uR"(\A:?-+:?(?:\r\n|[\n\x{0B}\f\r\x{85}\x{2028}\x{2029}])?\z)"_s);
        pattern.optimize(); // compiled once, inside the one-time initialisation
        return pattern;
    }();
    if (!line.contains(u'|') || !line.contains(u'-'))
        return false;
    const QStringList found = cells(line);
    return found.size() == count && std::all_of(found.cbegin(), found.cend(), [](const QString &c) {
        return cell.match(c).hasMatch();
    });
}

void flush(QStringList &pending, QList<Piece> &out)
{
    const QString joined = pending.join(u'\n');
    pending.clear();
    const QStringView text = trimmedBy(joined, isLineBreak);
    if (!text.isEmpty())
        out.append(Piece::plain(text.toString()));
}

} // namespace

Piece Piece::plain(QString text)
{
    Piece piece;
    piece.text = std::move(text);
    return piece;
}

Piece Piece::table(QStringList head, QList<QStringList> rows)
{
    Piece piece;
    piece.kind = Kind::Table;
    piece.head = std::move(head);
    piece.rows = std::move(rows);
    return piece;
}

QList<Piece> pieces(const QString &text)
{
    if (!text.contains(u'|') || !text.contains(u'-'))
        return {Piece::plain(text)};
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    QList<Piece> out;
    QStringList pending;
    bool fenced = false;
    qsizetype preDepth = 0;
    bool foundTable = false;
    qsizetype i = 0;
    while (i < lines.size()) {
        const QStringView line = lines[i];
        const bool mayHead = !fenced && preDepth == 0 && !line.contains(u"<pre") && i + 1 < lines.size()
            && line.contains(u'|');
        if (mayHead) {
            const QStringList head = cells(line);
            if (isDelimiter(lines[i + 1], head.size())) {
                QList<QStringList> rows;
                qsizetype next = i + 2;
                for (; next < lines.size() && lines[next].contains(u'|'); ++next) {
                    QStringList row = cells(lines[next]);
                    row.resize(head.size());
                    rows.append(row);
                }
                flush(pending, out);
                out.append(Piece::table(head, rows));
                foundTable = true;
                i = next; // the line after the rows is read afresh: it may open the next table
                continue;
            }
        }
        const QStringView trimmed = trimmedOfSpacesAndTabs(line);
        if (trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~"))
            fenced = !fenced;
        preDepth = std::max<qsizetype>(0, preDepth + line.count(u"<pre") - line.count(u"</pre>"));
        pending.append(line.toString());
        ++i;
    }
    flush(pending, out);
    if (!foundTable)
        return {Piece::plain(text)};
    return out;
}

} // namespace Markup
