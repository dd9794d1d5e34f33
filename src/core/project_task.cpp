#include "project_task.h"

#include <QHashFunctions>
#include <QList>
#include <QRegularExpression>

#include <algorithm>

#include "core/markup_scan.h"
#include "core/markup_text.h"
#include "core/project_markdown.h"

using namespace Qt::StringLiterals;

namespace {

// The two domains of the video service, as links to its videos carry them.
constexpr QStringView mainDomain = u"youtube.com";
constexpr QStringView shortDomain = u"youtu.be";

// A link to a video of the service, with or without anything before its domain; the id is the
// first 11 characters of the run after the path. Linear: every attempt begins with a literal.
const QRegularExpression &videoPattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression compiled(
            uR"((?:youtube\.com/(?:shorts/|watch\?v=|embed/)|youtu\.be/)([A-Za-z0-9_-]{11}))"_s);
        compiled.optimize(); // compiled once, inside the one-time initialisation
        return compiled;
    }();
    return pattern;
}

// The task's patterns, as scans over the positions of the few characters they stop at. As
// regular expressions they try every "[" or "![" again up to the next "]" and ")", and every
// "http" up to the end of its run, which is quadratic on a long line of brackets or addresses;
// the scans find the same matches, left to right, in O(n log n).
class Scanner
{
public:
    explicit Scanner(QStringView text)
        : m_text(text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u']')
                m_closeBrackets.append(i);
            else if (c == u')')
                m_closeParens.append(i);
            else if (Markup::isPatternSpace(c))
                m_spaces.append(i);
            else if (c == u'y' && text.sliced(i).startsWith(mainDomain))
                m_domains.append({i, i + mainDomain.size()});
            else if (c == u'y' && text.sliced(i).startsWith(shortDomain))
                m_domains.append({i, i + shortDomain.size()});
        }
    }

    struct Match
    {
        qsizetype start = -1;
        qsizetype end = -1;
        qsizetype targetStart = -1; // the image's https target, for image()
        qsizetype targetEnd = -1;
    };

    // !\[[^\]]*\]\((https://[^)\s]+)\), the first match.
    std::optional<Match> image() const
    {
        qsizetype from = 0;
        while (true) {
            const qsizetype at = m_text.indexOf(u"![", from);
            if (at < 0)
                return std::nullopt;
            const qsizetype close = next(m_closeBrackets, at + 2);
            if (close < 0)
                return std::nullopt; // no later "![" has a "]" either
            const qsizetype target = close + 2;
            if (m_text.sliced(close).startsWith(u"](https://")) {
                const qsizetype stop
                    = std::min(orEnd(next(m_closeParens, target)), orEnd(next(m_spaces, target)));
                if (stop > target + 8 && stop < m_text.size() && m_text[stop] == u')')
                    return Match {at, stop + 1, target, stop};
            }
            from = close + 1; // every "![" before this "]" ends at it, and fails as this one did
        }
    }

    // The first match at or after `from` of the links a task's title leaves out: any image, a
    // Markdown link to the video service, a bare address of the video service.
    std::optional<Match> link(qsizetype from) const
    {
        for (qsizetype at = from; at < m_text.size(); ++at) {
            const QChar c = m_text[at];
            std::optional<Match> found;
            if (c == u'!' && at + 1 < m_text.size() && m_text[at + 1] == u'[')
                found = anyImage(at);
            if (!found && c == u'[')
                found = videoLink(at);
            if (!found && c == u'h')
                found = bareVideoAddress(at);
            if (found)
                return found;
        }
        return std::nullopt;
    }

private:
    struct Domain
    {
        qsizetype start;
        qsizetype end;
    };

    static qsizetype next(const QList<qsizetype> &positions, qsizetype from)
    {
        const auto found = std::lower_bound(positions.cbegin(), positions.cend(), from);
        return found == positions.cend() ? -1 : *found;
    }

    qsizetype orEnd(qsizetype position) const { return position < 0 ? m_text.size() : position; }

    // Whether a domain lies wholly inside [from, to).
    bool domainWithin(qsizetype from, qsizetype to) const
    {
        const auto found = std::lower_bound(m_domains.cbegin(), m_domains.cend(), from,
            [](const Domain &domain, qsizetype at) { return domain.start < at; });
        return found != m_domains.cend() && found->end <= to;
    }

    qsizetype schemeLength(qsizetype at) const
    {
        const QStringView rest = m_text.sliced(at);
        if (rest.startsWith(u"https://"))
            return 8;
        if (rest.startsWith(u"http://"))
            return 7;
        return 0;
    }

    // !\[[^\]]*\]\([^)]*\)
    std::optional<Match> anyImage(qsizetype at) const
    {
        const qsizetype close = next(m_closeBrackets, at + 2);
        if (close < 0 || close + 1 >= m_text.size() || m_text[close + 1] != u'(')
            return std::nullopt;
        const qsizetype end = next(m_closeParens, close + 2);
        if (end < 0)
            return std::nullopt;
        return Match {at, end + 1};
    }

    // \[[^\]]*\]\(https?://[^)]*(?:domain)[^)]*\)
    std::optional<Match> videoLink(qsizetype at) const
    {
        const qsizetype close = next(m_closeBrackets, at + 1);
        if (close < 0 || close + 1 >= m_text.size() || m_text[close + 1] != u'(')
            return std::nullopt;
        const qsizetype scheme = schemeLength(close + 2);
        if (scheme == 0)
            return std::nullopt;
        const qsizetype end = next(m_closeParens, close + 2 + scheme);
        if (end < 0 || !domainWithin(close + 2 + scheme, end))
            return std::nullopt;
        return Match {at, end + 1};
    }

    // https?://\S*(?:domain)\S*
    std::optional<Match> bareVideoAddress(qsizetype at) const
    {
        const qsizetype scheme = schemeLength(at);
        if (scheme == 0)
            return std::nullopt;
        const qsizetype end = orEnd(next(m_spaces, at));
        if (!domainWithin(at + scheme, end))
            return std::nullopt;
        return Match {at, end};
    }

    QStringView m_text;
    QList<qsizetype> m_closeBrackets;
    QList<qsizetype> m_closeParens;
    QList<qsizetype> m_spaces;
    QList<Domain> m_domains;
};

bool isEdge(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'\u00B7': // middle dot
    case u'-':
    case u'\u2013': // en dash
    case u'\u2014': // em dash
    case u':':
        return true;
    default:
        return false;
    }
}

// The separators an agent writes between a title, its detail and a link, trimmed at both ends.
QStringView trimmedOfEdges(QStringView text)
{
    return Markup::trimmedBy(text, isEdge);
}

std::optional<QString> videoIdOf(QStringView rest)
{
    if (!rest.contains(mainDomain) && !rest.contains(shortDomain))
        return std::nullopt;
    const QString subject = Markup::wellFormed(rest.toString());
    const QRegularExpressionMatch match = videoPattern().match(subject);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

} // namespace

std::optional<ProjectTask> ProjectTask::parse(int ordinal, QStringView raw)
{
    if (raw.size() < 4 || raw[0] != u'[' || raw[2] != u']' || raw[3] != u' ')
        return std::nullopt;
    const QChar box = raw[1];
    if (box != u' ' && box != u'x' && box != u'X')
        return std::nullopt;

    ProjectTask task;
    task.ordinal = ordinal;
    task.marked = box != u' ';
    const QStringView rest = ProjectMarkdown::trimmed(raw.sliced(4));

    task.videoId = videoIdOf(rest);
    const Scanner scanner(rest);
    if (const std::optional<Scanner::Match> image = scanner.image()) {
        const QUrl url(rest.sliced(image->targetStart, image->targetEnd - image->targetStart).toString());
        if (url.isValid() && !url.host().isEmpty())
            task.imageUrl = url;
    }

    QString cleaned;
    qsizetype cursor = 0;
    while (const std::optional<Scanner::Match> link = scanner.link(cursor)) {
        cleaned += rest.sliced(cursor, link->start - cursor);
        cursor = link->end;
    }
    cleaned += rest.sliced(cursor);

    const QStringView text = trimmedOfEdges(cleaned);
    const qsizetype close = text.startsWith(u"**") ? text.indexOf(u"**", 2) : -1;
    if (close >= 0) {
        task.title = text.sliced(2, close - 2).toString();
        task.detail = trimmedOfEdges(text.sliced(close + 2)).toString();
    } else {
        task.title = text.toString();
    }
    return task;
}

size_t qHash(const ProjectTask &task, size_t seed)
{
    return qHashMulti(seed, task.ordinal, task.title, task.detail, task.videoId.value_or(QString()),
        task.videoId.has_value(), task.imageUrl.value_or(QUrl()), task.imageUrl.has_value(), task.marked);
}
