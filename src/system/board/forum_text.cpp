/*
 * Turns the forum's service keys into words, symbols and colours, and filters and orders its topic
 * list. The key lookups are chains of exact comparisons ending in a fallback, so a key with no
 * branch still draws something. Language and skin are read at each call, so a caller that keeps a
 * result has to ask again after either one changes.
 */
#include "system/board/forum_text.h"

#include <QStringList>

#include <algorithm>

#include "core/lang.h"
#include "core/relative_time.h"
#include "core/plural.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "system/board/board_notes.h"

using namespace Qt::StringLiterals;

namespace ForumText {

QString category(const QString &key)
{
    if (key == u"general")
        return L::t(u"כללי"_s, u"General"_s, u"Общее"_s);
    if (key == u"qa")
        return L::t(u"בדיקות QA"_s, u"QA"_s, u"QA"_s);
    if (key == u"design")
        return L::t(u"עיצוב"_s, u"Design"_s, u"Дизайн"_s);
    if (key == u"development")
        return L::t(u"פיתוח"_s, u"Development"_s, u"Разработка"_s);
    if (key == u"sales")
        return L::t(u"מכירות"_s, u"Sales"_s, u"Продажи"_s);
    if (key == u"projects")
        return L::t(u"פרויקטים"_s, u"Projects"_s, u"Проекты"_s);
    if (key == u"ops")
        return L::t(u"תפעול"_s, u"Ops"_s, u"Операции"_s);
    return key;
}

// "general" has no branch here or in tone(), so it shares the speech bubbles and the dim tone with
// unknown keys.
QString icon(const QString &key)
{
    if (key == u"qa")
        return u"checkmark.seal"_s;
    if (key == u"design")
        return u"paintpalette"_s;
    if (key == u"development")
        return u"chevron.left.forwardslash.chevron.right"_s;
    if (key == u"sales")
        return u"chart.line.uptrend.xyaxis"_s;
    if (key == u"projects")
        return u"folder"_s;
    if (key == u"ops")
        return u"server.rack"_s;
    return u"bubble.left.and.bubble.right"_s;
}

Tone tone(const QString &key)
{
    if (key == u"qa")
        return Ink::green();
    if (key == u"design")
        return Ink::pink();
    if (key == u"development")
        return Skins::current().accent;
    if (key == u"sales")
        return Ink::gold();
    if (key == u"projects")
        return Skins::current().accent2;
    if (key == u"ops")
        return Ink::amber();
    return Skins::current().dim;
}

QString author(const QString &key)
{
    if (key == u"owner")
        return BoardNotes::ownerName();
    if (key == u"curator")
        return L::t(u"האוצר"_s, u"Curator"_s, u"Куратор"_s);
    // QString::replace edits in place, hence the copy. It changes each occurrence, so "task:42"
    // becomes "#42".
    QString shown = key;
    return shown.replace(u"task:"_s, u"#"_s);
}

} // namespace ForumText

namespace Forum {

QList<BoardTopic> shown(const QList<BoardTopic> &topics, const QString &category, const QString &sort)
{
    // The sort runs on this copy, so the caller's list keeps the server's order.
    QList<BoardTopic> kept;
    kept.reserve(topics.size());
    for (const BoardTopic &topic : topics) {
        if (category.isEmpty() || topic.category == category)
            kept.append(topic);
    }
    const bool byNew = sort == u"new";
    const bool byTop = sort == u"top";
    // Stability matters for "new": two topics with equal createdAt compare as neither before the
    // other, and keep their incoming order.
    std::stable_sort(kept.begin(), kept.end(), [byNew, byTop](const BoardTopic &a, const BoardTopic &b) {
        // Pinning outranks score and age: a pinned topic with hot 1 stands above an unpinned one
        // with hot 90.
        if (a.pinned != b.pinned)
            return a.pinned;
        if (byNew)
            return a.createdAt > b.createdAt;
        const double left = byTop ? a.top : a.hot;
        const double right = byTop ? b.top : b.hot;
        if (left != right)
            return left > right;
        // With equal scores, id 9 comes before id 7.
        return a.id > b.id;
    });
    return kept;
}

QString opened(const BoardCurator &curator)
{
    QStringList titles;
    // An absent list and an empty one both end in the "no topic missing" sentence.
    if (curator.opened) {
        for (const BoardCurator::Opened &one : *curator.opened)
            titles.append(one.title);
    }
    // Left empty without a finish time, so both sentences can append it unconditionally.
    const QString when
        = curator.finishedAt ? u" · "_s + RelativeTime::phrase(*curator.finishedAt) : QString();
    if (titles.isEmpty())
        return L::t(u"האוצר לא מצא נושא חסר"_s, u"The curator found no topic missing"_s,
                   u"Куратор не нашёл новых тем"_s)
            + when;
    // Titles A and B give "The curator opened 2 topics: A · B" and then the time. The Hebrew
    // singular spells its number out, so it has no %1.
    return Plural::text(titles.size(),
               {.one = u"האוצר פתח נושא אחד: "_s, .other = u"האוצר פתח %1 נושאים: "_s},
               {.one = u"The curator opened %1 topic: "_s, .other = u"The curator opened %1 topics: "_s},
               {.one = u"Куратор открыл %1 тему: "_s,
                   .other = u"Куратор открыл %1 тем: "_s,
                   .few = u"Куратор открыл %1 темы: "_s,
                   .many = u"Куратор открыл %1 тем: "_s})
        + titles.join(u" · "_s) + when;
}

} // namespace Forum
