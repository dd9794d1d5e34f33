/*
 * Reads a route card's text into a lane, a level, a number of parts and a task number, and words
 * that decision in the interface language. The constructor does all the parsing once; the other
 * methods only choose phrases from the fields it left. A card reading "🧭 מקבילי · high" with "פוצל
 * ל-3" further down becomes lane "split", level "high" and 3 parts, and its summary in English is
 * "Split into 3 tasks · high each". The aspects offered for a lane are the keys that the label
 * method is meant to be asked with.
 */
#include "decisions/router/route_case.h"

#include <QRegularExpression>

#include <array>
#include <utility>

#include "core/lang.h"
#include "core/plural.h"

using namespace Qt::StringLiterals;

namespace {

// The card's lane words and the raw keys they give.
const std::array<std::pair<QStringView, QStringView>, 5> laneWords {{
    {u"ראשי", u"main"},
    {u"מסלול מהיר", u"fast"},
    {u"שאילתה על ריצה", u"query"},
    {u"המשך משימה", u"followup"},
    {u"מקבילי", u"parallel"},
}};

// Used for membership only: a token must equal one of these exactly, so "High" is not a level.
const std::array<QStringView, 6> cardLevels {u"low", u"medium", u"high", u"xhigh", u"max", u"ultra"};

// White space but not line breaks, so that a carriage return stays part of its token.
QString trimBlanks(const QString &text)
{
    const auto blank = [](QChar c) {
        return c.isSpace() && c != u'\n' && c != u'\r' && c != u'\v' && c != u'\f' && c != QChar(0x2028)
            && c != QChar(0x2029) && c != QChar(0x85);
    };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// The decimal value of ASCII digits, or nothing when it does not fit 64 bits.
std::optional<qint64> decimal(QStringView digits)
{
    qint64 value = 0;
    bool any = false;
    for (const QChar c : digits) {
        // Other characters are skipped, which lets the caller pass a whole matched phrase: "פוצל
        // ל-12" gives 12.
        if (c < u'0' || c > u'9')
            continue;
        any = true;
        const int digit = c.unicode() - u'0';
        // Tests before multiplying, as signed overflow is undefined. The largest value ends in
        // 807: after 922337203685477580 a digit 7 still fits, because (max - 7) / 10 is that same
        // number, while an 8 is refused.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // Text without a digit gives no value, which keeps it apart from a real 0.
    if (!any)
        return std::nullopt;
    return value;
}

} // namespace

RouteCase::RouteCase(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Splitting an empty text still yields one empty line, so first() and last() are valid for any
    // input.
    const QStringList lines = trimmed.split(u'\n');
    QString header = lines.first();
    header.remove(u"🧭"_s);
    QStringList tokens;
    for (const QString &piece : header.split(u'\u00B7', Qt::SkipEmptyParts))
        tokens.append(trimBlanks(piece));

    // The starting value is also the fallback: a header without a known lane word is treated as
    // parallel and ends as "new" or "split" below.
    QString raw = u"parallel"_s;
    bool laneFound = false;
    // Tokens are tried in the card's order and the first that is a lane word wins, so later words
    // on the header cannot change the lane.
    for (const QString &token : std::as_const(tokens)) {
        for (const auto &[word, key] : laneWords) {
            if (token == word) {
                raw = key.toString();
                laneFound = true;
                break;
            }
        }
        if (laneFound)
            break;
    }
    for (const QString &token : std::as_const(tokens)) {
        if (std::find(cardLevels.cbegin(), cardLevels.cend(), QStringView(token)) != cardLevels.cend()) {
            level = token;
            break;
        }
    }

    static const QRegularExpression splitInto(u"פוצל ל-[0-9]+"_s);
    // Searched in the whole card, not just the header, and the first match counts. A number too
    // large for 64 bits leaves 1 part.
    if (const QRegularExpressionMatch found = splitInto.match(trimmed); found.hasMatch())
        parts = decimal(found.capturedView()).value_or(1);

    // Every match of the last line, the last one counting; matches do not overlap, so a longer
    // run of digits is never read from its middle.
    static const QRegularExpression taskMark(u"#([0-9]{2,6})"_s);
    QRegularExpressionMatchIterator each = taskMark.globalMatch(lines.last());
    // A view into the characters of the last line, so `lines` must stay alive until the number has
    // been read.
    QStringView last;
    while (each.hasNext())
        last = each.next().capturedView(1);
    if (!last.isEmpty())
        task = decimal(last);

    // "parallel" is never stored. The number of parts decides: 2 or more is "split", while 1, the
    // default when no phrase was found, is "new".
    if (raw == u"parallel")
        lane = parts >= 2 ? u"split"_s : u"new"_s;
    else if (raw == u"followup")
        lane = u"continue"_s;
    else
        lane = raw;
}

QString RouteCase::summary() const
{
    if (lane == u"split") {
        QString out = Plural::text(parts, {.one = u"פוצל למשימה אחת"_s, .other = u"פוצל ל-%1 משימות"_s},
            {.one = u"Split into %1 task"_s, .other = u"Split into %1 tasks"_s},
            {.one = u"Разделено на %1 задачу"_s,
                .few = u"Разделено на %1 задачи"_s,
                .many = u"Разделено на %1 задач"_s});
        if (!level.isEmpty())
            out += L::t(u" · "_s + level + u" לכל אחת"_s, u" · "_s + level + u" each"_s,
                u" · "_s + level + u" каждая"_s);
        return out;
    }
    QString out;
    if (lane == u"continue") {
        out = L::t(u"המשך משימה"_s, u"Continued task"_s, u"Продолжение задачи"_s);
        if (task)
            out += u" #"_s + QString::number(*task);
    } else if (lane == u"fast") {
        out = L::t(u"תשובה מהירה"_s, u"Quick answer"_s, u"Быстрый ответ"_s);
    } else {
        // Lanes "query" and "main" are worded as a new task too; they have no phrase of their own
        // here.
        out = L::t(u"משימה חדשה"_s, u"New task"_s, u"Новая задача"_s);
    }
    if (!level.isEmpty())
        out += u" · "_s + level;
    return out;
}

QString RouteCase::label(const QString &aspect) const
{
    if (aspect == u"level") {
        QString out;
        if (lane == u"split")
            out = L::t(
                u"רמת החשיבה של כל חלק"_s, u"Thinking level of each part"_s, u"Уровень каждой части"_s);
        else if (lane == u"continue")
            out = L::t(u"רמת החשיבה להמשך"_s, u"Thinking level for the continuation"_s,
                u"Уровень для продолжения"_s);
        else
            out = L::t(u"רמת החשיבה"_s, u"Thinking level"_s, u"Уровень мышления"_s);
        if (!level.isEmpty())
            out += u": "_s + level;
        return out;
    }
    if (aspect == u"split") {
        if (lane == u"split") {
            return Plural::text(parts, {.one = u"הפיצול למשימה אחת"_s, .other = u"הפיצול ל-%1 משימות"_s},
                {.one = u"The split into %1 task"_s, .other = u"The split into %1 tasks"_s},
                {.one = u"Разделение на %1 задачу"_s,
                    .few = u"Разделение на %1 задачи"_s,
                    .many = u"Разделение на %1 задач"_s});
        }
        return L::t(u"משימה אחת, בלי פיצול"_s, u"One task, no split"_s, u"Одна задача, без разделения"_s);
    }
    // Without a task number the phrase stands alone, with no colon after it.
    if (aspect == u"task") {
        QString out = L::t(u"המשימה שהמשיך"_s, u"The task it continued"_s, u"Какую задачу продолжил"_s);
        if (task)
            out += u": #"_s + QString::number(*task);
        return out;
    }
    // Reached for "lane" and for any key not handled above, so an unknown aspect gets the lane's
    // wording rather than an empty label.
    if (lane == u"fast")
        return L::t(
            u"תשובה מהירה ולא משימה"_s, u"A quick answer, not a task"_s, u"Быстрый ответ, а не задача"_s);
    if (lane == u"split")
        return L::t(u"משימות חדשות ולא המשך"_s, u"New tasks, not a continuation"_s,
            u"Новые задачи, не продолжение"_s);
    return L::t(
        u"משימה חדשה ולא המשך"_s, u"A new task, not a continuation"_s, u"Новая задача, не продолжение"_s);
}

QStringList RouteCase::aspects() const
{
    if (lane == u"split")
        return {u"split"_s, u"level"_s, u"lane"_s};
    if (lane == u"continue")
        return {u"task"_s, u"level"_s};
    if (lane == u"new")
        return {u"lane"_s, u"level"_s, u"split"_s};
    // "fast", "query" and "main" end here; no split question is offered for them.
    return {u"lane"_s, u"level"_s};
}
