#pragma once

#include <QStringView>

// Scanners for the two forms of markup whose patterns would backtrack quadratically on a long
// line (every "<a " or "[" would rescan the rest of it). They find exactly what the patterns find,
// left to right and without overlaps, in time linear in the text.

namespace Markup {

// A match of
//   <(/?)(b|strong|i|em|u|s|code|pre|blockquote)\b[^>]*>|<a\s[^>]*href="([^"]*)"[^>]*>|</a>
// compared without regard to case.
struct Tag
{
    qsizetype start = 0;
    qsizetype end = 0;
    bool closing = false;
    bool anchor = false; // an opening a tag with its target
    QStringView target;
    int intents = 0; // the Markup::Intent bits an opening tag adds
};

class TagFinder
{
public:
    explicit TagFinder(QStringView text)
        : m_text(text)
    { }
    bool next(Tag &tag);

private:
    qsizetype nextClose(qsizetype from);
    bool named(qsizetype at, Tag &tag);
    bool anchor(qsizetype at, Tag &tag);
    void findTarget(qsizetype from, qsizetype segmentEnd);

    QStringView m_text;
    qsizetype m_from = 0;
    // The first '>' at or after m_closeFrom (-1: none), reused while the scan stays before it.
    qsizetype m_closeFrom = -1;
    qsizetype m_close = -1;
    // For the stretch that ends at the '>' m_segmentEnd: the last href=" in it that has a closing
    // quote and a '>' after that (m_href is -1 when there is none).
    qsizetype m_segmentEnd = -1;
    qsizetype m_href = -1;
    qsizetype m_hrefQuote = -1;
    qsizetype m_hrefClose = -1;
};

// A match of \[([^\]\n]*)\]\((https?://[^\s)]+|mailto:[^\s)]+)\), with \s as [\t\n\f\r\p{Z}].
struct MarkdownLink
{
    qsizetype start = 0;
    qsizetype end = 0;
    QStringView label;
    QStringView target;
};

class MarkdownLinkFinder
{
public:
    explicit MarkdownLinkFinder(QStringView text)
        : m_text(text)
    { }
    bool next(MarkdownLink &link);

private:
    qsizetype nextStop(qsizetype from);

    QStringView m_text;
    qsizetype m_from = 0;
    // The first white space or ')' at or after m_stopFrom (-1: none).
    qsizetype m_stopFrom = -1;
    qsizetype m_stop = -1;
};

// White space as the texts' patterns mean it: tab, line feed, form feed, carriage return and the
// Unicode separators (spaces, the no-break space, line and paragraph separators).
bool isPatternSpace(QChar c);

} // namespace Markup
