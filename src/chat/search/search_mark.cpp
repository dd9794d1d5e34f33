#include "chat/search/search_mark.h"

#include <QHash>
#include <QStringView>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>

#include <optional>
#include <vector>

namespace SearchMark {
namespace {

// Beyond this many distinct characters the memo of foldings starts again, so a text of every
// script under the sun cannot grow it without bound.
constexpr qsizetype memoLimit = 4096;

// What one character compares as: its letters without their combining marks, case-folded. A
// character that is only marks (a combining accent, a Hebrew point) compares as nothing.
QString foldedCharacter(char32_t c)
{
    const QString alone = QString::fromUcs4(&c, 1);
    const QString decomposed = alone.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (qsizetype at = 0; at < decomposed.size();) {
        char32_t part = decomposed[at].unicode();
        qsizetype width = 1;
        if (decomposed[at].isHighSurrogate() && at + 1 < decomposed.size()
            && decomposed[at + 1].isLowSurrogate()) {
            part = QChar::surrogateToUcs4(decomposed[at], decomposed[at + 1]);
            width = 2;
        }
        if (QChar::category(part) != QChar::Mark_NonSpacing)
            bare.append(decomposed.mid(at, width));
        at += width;
    }
    // Recomposed, so a Hangul syllable stays one syllable and compares with itself, not its parts.
    return bare.normalized(QString::NormalizationForm_C).toCaseFolded();
}

const QString &folding(char32_t c)
{
    thread_local QHash<char32_t, QString> memo;
    auto found = memo.constFind(c);
    if (found != memo.cend())
        return *found;
    if (memo.size() >= memoLimit)
        memo.clear();
    return *memo.insert(c, foldedCharacter(c));
}

// A text as it compares, with the place in the original text that each unit comes from.
struct Folded
{
    QString units;
    std::vector<qsizetype> from; // where the character that gave each unit starts
};

Folded fold(QStringView text)
{
    Folded out;
    out.units.reserve(text.size());
    out.from.reserve(size_t(text.size()));
    for (qsizetype at = 0; at < text.size();) {
        const QChar unit = text[at];
        qsizetype width = 1;
        char32_t c = unit.unicode();
        if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(unit, text[at + 1]);
            width = 2;
        }
        if (c < 0x80) {
            // Plain ASCII, most of any text: no table needed.
            out.units.append(QChar(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c));
            out.from.push_back(at);
        } else {
            const QString &folded = folding(c);
            out.units.append(folded);
            out.from.insert(out.from.end(), size_t(folded.size()), at);
        }
        at += width;
    }
    return out;
}

} // namespace

QList<Range> marked(const QString &text, const QString &query)
{
    const QString needle = query.trimmed();
    if (needle.isEmpty() || text.isEmpty())
        return {};
    const QString pattern = fold(needle).units;
    if (pattern.isEmpty())
        return {}; // a query of marks alone finds nothing
    const Folded haystack = fold(text);
    const qsizetype size = haystack.units.size();

    QList<Range> ranges;
    std::optional<QTextBoundaryFinder> characters; // made on the first find: most texts hold none
    qsizetype from = 0;
    while (from < size) {
        const qsizetype found = haystack.units.indexOf(pattern, from, Qt::CaseSensitive);
        if (found < 0)
            break;
        const qsizetype past = found + pattern.size();
        from = past;
        // Only whole characters of the text are marked: a find that starts or ends inside what one
        // character folds to is left unmarked.
        const bool startsWhole
            = found == 0 || haystack.from[size_t(found)] != haystack.from[size_t(found - 1)];
        const bool endsWhole = past == size || haystack.from[size_t(past)] != haystack.from[size_t(past - 1)];
        if (!startsWhole || !endsWhole)
            continue;
        const qsizetype start = haystack.from[size_t(found)];
        // The marks after the last letter fold to nothing but belong to it: "cafe" marks "café"
        // with its accent, and a pointed Hebrew word with its points.
        const qsizetype end = past == size ? text.size() : haystack.from[size_t(past)];
        if (!characters)
            characters.emplace(QTextBoundaryFinder::Grapheme, text);
        characters->setPosition(start);
        const bool startsOnBoundary = characters->isAtBoundary();
        characters->setPosition(end);
        if (!startsOnBoundary || !characters->isAtBoundary())
            continue; // inside one visible character, as one part of an emoji sequence
        ranges.append({start, end - start});
    }
    return ranges;
}

QList<QTextLayout::FormatRange> formats(const QList<Range> &ranges, const QTextCharFormat &format)
{
    QList<QTextLayout::FormatRange> out;
    out.reserve(ranges.size());
    for (const Range &range : ranges)
        out.append({int(range.start), int(range.length), format});
    return out;
}

} // namespace SearchMark
