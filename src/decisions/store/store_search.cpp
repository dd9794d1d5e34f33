/*
 * Narrows the store's items by code, topic and search words, and counts them for the controls. The
 * list from coded() is what matches() and topicCount() take; matches() then splits the query once
 * and scans each item's texts in place. hits() answers for a single word by way of token lists
 * instead. No function keeps anything between calls.
 */
#include "decisions/store/store_search.h"

using namespace Qt::StringLiterals;

namespace store_search {

// Letters that Hebrew writes joined to the front of a word. A search for "בית" therefore also
// finds the token "הבית".
const QString prefixLetters = u"הובלמשכ"_s;

QStringList splitAtMarks(const QString &lowered)
{
    QStringList out;
    QString token;
    for (const QChar c : lowered) {
        if (c.isLetterOrNumber()) {
            token += c;
        } else if (!token.isEmpty()) {
            out << token;
            token.clear();
        }
    }
    // The last token has no mark after it to close it, so it is added here.
    if (!token.isEmpty())
        out << token;
    return out;
}

bool hitsTokens(const QString &word, const QStringList &tokens)
{
    for (const QString &token : tokens) {
        if (token.startsWith(word))
            return true;
        // The size test keeps at(0) valid and leaves something after the prefix. One letter at
        // most is skipped: "בית" does not hit "ובבית".
        if (token.size() > word.size() && prefixLetters.contains(token.at(0))
            && QStringView(token).mid(1).startsWith(word))
            return true;
    }
    return false;
}

// The same test straight on a text, without making its tokens: a word of letters and numbers
// that begins at a token's start lies inside that token. Letter case is folded as compared.
bool hitsText(QStringView word, QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Passes over every place that does not start a token. In "e-mail" only 0 and 2 are tried,
        // so "mail" hits and "ail" does not.
        if (!text.at(i).isLetterOrNumber() || (i > 0 && text.at(i - 1).isLetterOrNumber()))
            continue;
        if (text.mid(i).startsWith(word, Qt::CaseInsensitive))
            return true;
        if (prefixLetters.contains(text.at(i)) && i + 1 < n
            && text.mid(i + 1).startsWith(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace store_search

namespace StoreSearch {

QStringList words(const QString &query)
{
    QStringList out;
    // A query of marks alone, such as "--", gives no words, and matches() then lets every item of
    // the topic through.
    for (const QString &word : query.toLower().split(u' ', Qt::SkipEmptyParts))
        out << store_search::splitAtMarks(word);
    return out;
}

QStringList tokens(const QString &text)
{
    return store_search::splitAtMarks(text.toLower());
}

bool hits(const QString &word, const QString &text)
{
    return store_search::hitsTokens(word.toLower(), tokens(text));
}

QList<RuxStorePayload::Item> coded(const QList<RuxStorePayload::Item> &items, const QString &code)
{
    if (code.isEmpty())
        return items;
    const bool open = code == u"open";
    QList<RuxStorePayload::Item> out;
    for (const RuxStorePayload::Item &item : items) {
        // A missing flag counts as not open, here and in segments(), so the filter and its count
        // agree.
        if (item.openSource.value_or(false) == open)
            out.append(item);
    }
    return out;
}

QList<RuxStorePayload::Item> matches(
    const QList<RuxStorePayload::Item> &coded, const QString &topic, const QString &query)
{
    const QStringList wanted = words(query);
    QList<RuxStorePayload::Item> out;
    for (const RuxStorePayload::Item &item : coded) {
        if (!topic.isEmpty() && item.topic != topic)
            continue;
        bool every = true;
        for (const QString &word : wanted) {
            // Each word may be found in a different text: one in the title, the next in the line.
            // A missing text is read as empty, which no word from words() hits.
            const bool hit = store_search::hitsText(word, item.localTitle.value_or(QString()))
                || store_search::hitsText(word, item.localLine.value_or(QString()))
                || store_search::hitsText(word, item.heTitle.value_or(QString()))
                || store_search::hitsText(word, item.title.value_or(QString()))
                || store_search::hitsText(word, item.heLine.value_or(QString()))
                || store_search::hitsText(word, item.text.value_or(QString()));
            if (!hit) {
                every = false;
                break;
            }
        }
        if (every)
            out.append(item);
    }
    return out;
}

Segments segments(const QList<RuxStorePayload::Item> &items)
{
    Segments out;
    out.all = items.size();
    // Items flagged true, false and not at all give all 3, open 1, closed 2.
    for (const RuxStorePayload::Item &item : items)
        ++(item.openSource.value_or(false) ? out.open : out.closed);
    return out;
}

qint64 topicCount(
    const RuxStorePayload::Topic &topic, const QList<RuxStorePayload::Item> &coded, const QString &code)
{
    // Without a code the held items are not counted. With one, `coded` must already be filtered by
    // that same code.
    if (code.isEmpty())
        return topic.count.value_or(0);
    qint64 n = 0;
    for (const RuxStorePayload::Item &item : coded)
        n += item.topic == topic.id;
    return n;
}

} // namespace StoreSearch
