/*
 * Serves a made-up store of 130 decision systems and keeps, per user, the installs made through
 * it. The items are computed from their index on each request and never stored, so the same index
 * must keep giving the same slug, title and flags. The GET handler builds the items, counts topics
 * from them, and adds fixed and account installs and three picks. The POST handler checks the slug
 * against the same generator, then the account's earlier installs, and appends a new one. That
 * append is the only change of state here, and the next GET and storeInstalls() both show it.
 */
#include "standin/decisions/store_routes.h"

#include <QHash>
#include <QJsonObject>
#include <QUrl>

#include <array>

#include "standin/demo_time.h"
#include "standin/reply.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace store_fixtures {

const QString storePath = u"webapi/learning-loops/store"_s;
// The slug check, the picks' pool and storeBrief() use this count too. It must stay above 12, the
// highest index that picks() asks for.
constexpr int itemCount = 130;

struct StoreAccount
{
    QList<QJsonObject> installs; // made through the store, in order
};

struct StoreState
{
    QHash<QString, StoreAccount> accounts;
};

// The hash's operator[] adds an empty account the first time a user is seen, so callers need no
// existence check. The reference points into the hash: do not keep it across a call that may add
// another user.
StoreAccount &storeAccountOf(Standin &standin, const QString &user)
{
    return standin.state<StoreState>().accounts[user];
}

// Picks one of three texts by the query's language. Anything but "he" or "ru", an empty value
// included, gets the English.
struct StoreWords
{
    QString lang;
    QString operator()(const QString &he, const QString &en, const QString &ru) const
    {
        return lang == u"he" ? he : lang == u"ru" ? ru : en;
    }
};

// The order matters: topics() pairs these ids by position with its three name lists, and item()
// picks one by index modulo the size. A new id needs a name at the same place in all three lists.
const QStringList topicIds {u"sales"_s, u"support"_s, u"code"_s, u"mail"_s, u"money"_s, u"people"_s};

// Each topic counts the items filed under it, so the chips add up to the items that have one.
QJsonArray topics(const QJsonArray &items)
{
    // Items without a topic are counted under an empty key and "ghost" under its own, but the loop
    // below reads only the listed ids. Six of the 130 items fall out this way (11, 34, 57, 80, 103
    // and 126), so the counts add up to 124.
    QHash<QString, int> counts;
    for (const QJsonValue &one : items)
        ++counts[one[u"topic"_s].toString()];
    const QStringList he {u"מכירות"_s, u"תמיכה"_s, u"קוד"_s, u"דואר"_s, u"כסף"_s, u"אנשים"_s};
    const QStringList ru {u"Продажи"_s, u"Поддержка"_s, u"Код"_s, u"Почта"_s, u"Деньги"_s, u"Люди"_s};
    const QStringList en {u"Sales"_s, u"Support"_s, u"Code"_s, u"Mail"_s, u"Money"_s, u"People"_s};
    QJsonArray out;
    for (int t = 0; t < topicIds.size(); ++t)
        out.append(QJsonObject {{u"id"_s, topicIds.at(t)}, {u"name"_s, en.at(t)}, {u"he"_s, he.at(t)},
            {u"ru"_s, ru.at(t)}, {u"count"_s, counts.value(topicIds.at(t))}});
    return out;
}

// Gives each index its own slug, since the generated ones end in the index. The first five are
// fixed because other code here relies on them: 1 is installed from the start, and 3 and 4 have
// their own install answers. From 5 on, every 17th is a review slug (5, 22, 39), whose install
// starts as pending.
QString slugOf(int i)
{
    if (i == 0)
        return u"support-triage"_s;
    if (i == 1)
        return u"spam-guard"_s;
    if (i == 2)
        return u"lead sorter"_s;
    if (i == 3)
        return u"chat-offline"_s;
    if (i == 4)
        return u"quiet-helper"_s;
    if (i % 17 == 5)
        return u"review-%1"_s.arg(i);
    return u"system-%1"_s.arg(i);
}

// Each trait hangs on its own remainder of the index, so traits combine freely and any item can be
// worked out by hand. Item 12, for example, has a Hebrew title, the topic "sales", open code and a
// cost. Changing a divisor also changes what the picks show, as they are built from items 2, 12
// and 1.
QJsonObject item(int i, const StoreWords &say)
{
    // The day runs from 01 to 18 and starts over: item 17 gets 2026-12-18 and item 18 gets
    // 2026-12-01. The padding to two digits keeps it a valid ISO date.
    QJsonObject out {
        {u"slug"_s, slugOf(i)}, {u"date"_s, u"2026-12-%1"_s.arg(1 + i % 18, 2, 10, QChar(u'0'))}};
    // Items 2 and 6 have texts of their own and bypass the table, so its entries at those places
    // first appear in the second round, as "Reply chooser 2" (item 14) and "Thread sorter 2" (item
    // 18).
    if (i == 2) {
        out.insert(u"title"_s, u"Lead sorter"_s);
        out.insert(u"text"_s, u"Sorts the leads of the site by field and budget"_s);
        out.insert(u"he_title"_s, u"ממיין לידים"_s);
        out.insert(u"he_line"_s, u"ממיין את הלידים של האתר לפי תחום ותקציב"_s);
    } else if (i == 6) {
        out.insert(u"title"_s, u"Inbox sorter"_s);
        out.insert(u"text"_s, u"Files each e-mail under its customer"_s);
    } else {
        // Names a store might list; a name taken again carries the round it came back in.
        struct Made
        {
            const char16_t *title;
            const char16_t *text;
            const char16_t *heTitle;
            const char16_t *heLine;
        };
        static constexpr std::array<Made, 12> made {{
            {u"Support triage helper", u"Sorts each support request by urgency", u"עוזר מיון פניות",
                u"ממיין כל פנייה לפי דחיפות"},
            {u"Spam shield", u"Keeps junk out of the shared inbox", u"מגן דואר זבל",
                u"מרחיק זבל מתיבת הדואר המשותפת"},
            {u"Reply chooser", u"Picks the tone of each answer", u"בוחר תשובות", u"בוחר את הטון של כל תשובה"},
            {u"Invoice checker", u"Flags an invoice that does not match its order", u"בודק חשבוניות",
                u"מסמן חשבונית שלא תואמת להזמנה"},
            {u"Meeting matcher", u"Finds the slot that suits everyone", u"מתאם פגישות",
                u"מוצא את המועד שמתאים לכולם"},
            {u"Refund check", u"Decides whether a refund needs a person", u"בדיקת החזרים",
                u"מחליט אם החזר צריך אדם"},
            {u"Thread sorter", u"Files each conversation under its project", u"ממיין שיחות",
                u"מתייק כל שיחה תחת הפרויקט שלה"},
            {u"Duplicate hunter", u"Spots the same lead sent twice", u"צייד כפילויות",
                u"מזהה ליד שנשלח פעמיים"},
            {u"Tone check", u"Holds back a reply that reads too sharp", u"בדיקת טון",
                u"עוצר תשובה שנשמעת חריפה מדי"},
            {u"Follow-up helper", u"Chooses when to write to a quiet customer", u"עוזר מעקב",
                u"בוחר מתי לכתוב ללקוח שקט"},
            {u"Receipt helper", u"Reads the sum and the date off a receipt", u"עוזר קבלות",
                u"קורא את הסכום והתאריך מקבלה"},
            {u"Shift planner", u"Suggests who covers an empty shift", u"מתכנן משמרות",
                u"מציע מי ימלא משמרת ריקה"},
        }};
        const Made &one = made.at(size_t(i) % made.size());
        // Whole passes through the 12 names: items 0 to 11 are round 0 and get no suffix, item 12
        // is round 1 and becomes "Support triage helper 2". The Hebrew title takes the same
        // suffix.
        const qsizetype round = i / qsizetype(made.size());
        const QString again = round > 0 ? u" "_s + QString::number(round + 1) : QString();
        out.insert(u"title"_s, QString::fromUtf16(one.title) + again);
        out.insert(u"text"_s, QString::fromUtf16(one.text));
        // Every third one also carries its Hebrew; the rest show their English in Hebrew too.
        if (i % 3 == 0) {
            out.insert(u"he_title"_s, QString::fromUtf16(one.heTitle) + again);
            out.insert(u"he_line"_s, QString::fromUtf16(one.heLine));
        }
    }
    // Items 7, 17, 27 and so on carry texts in the asked language besides their other titles, so
    // these two fields change with lang while the rest of the item does not.
    if (i % 10 == 7) {
        out.insert(u"local_title"_s,
            say(u"עוזר מקומי %1"_s.arg(i), u"Local helper %1"_s.arg(i), u"Местный помощник %1"_s.arg(i)));
        out.insert(u"local_line"_s,
            say(u"שורה בשפת הבקשה"_s, u"A line in the asked language"_s, u"Строка на языке запроса"_s));
    }
    if (i % 23 == 11) {
        // No topic, or one that the topics do not list.
        if (i % 2)
            out.insert(u"topic"_s, u"ghost"_s);
    } else {
        out.insert(u"topic"_s, topicIds.at(i % topicIds.size()));
    }
    // Three cases: multiples of 4 are open and have a repo and an author, a remainder of 1 is
    // closed with a source only, and the other two remainders leave out open_source altogether,
    // which is not the same as false. Items 8 and 9 swap a web address for one of another scheme.
    if (i % 4 == 0) {
        out.insert(u"open_source"_s, true);
        out.insert(u"repo"_s, i == 8 ? u"file:///etc/passwd"_s : u"https://code.example/helper-%1"_s.arg(i));
        out.insert(u"source"_s, u"https://projects.example/helper-%1"_s.arg(i));
        out.insert(u"author"_s, u"Maker %1"_s.arg(i % 9));
    } else if (i % 4 == 1) {
        out.insert(u"open_source"_s, false);
        out.insert(u"source"_s, i == 9 ? u"shipit://helper"_s : u"https://projects.example/idea-%1"_s.arg(i));
    }
    // Items 3, 8, 13 and so on have no cost at all. Elsewhere the day's total is the sum of its
    // two parts: item 1 makes 21 decisions, so 0.063 plus 0.02 gives 0.083, while an even item has
    // 0 for the second part.
    if (i % 5 != 3)
        out.insert(u"cost"_s,
            QJsonObject {{u"decisions_day"_s, 20 + i}, {u"tokens_decision"_s, 600 + 10 * i},
                {u"price_per_mtok"_s, 0.25}, {u"rux_day_usd"_s, 0.003 * (20 + i)},
                {u"system2_day_usd"_s, i % 2 ? 0.02 : 0.0},
                {u"cost_day_usd"_s, 0.003 * (20 + i) + (i % 2 ? 0.02 : 0.0)}});
    return out;
}

// A pick is one of the listed systems, under the name and line the list gives it, with the reasons
// of its own.
QJsonObject pickOf(int listed, int rank, const StoreWords &say, QJsonObject reasons)
{
    const QJsonObject one = item(listed, say);
    reasons.insert(u"rank"_s, rank);
    // Keys the item lacks are left out rather than sent empty; item 2 has no repo, so its pick has
    // none. A key found in both takes the item's value. The item's cost is not copied, so a pick
    // shows a cost only if its reasons bring one.
    for (const QString &key :
        {u"slug"_s, u"title"_s, u"he_title"_s, u"he_line"_s, u"text"_s, u"topic"_s, u"repo"_s})
        if (one.contains(key))
            reasons.insert(key, one.value(key));
    return reasons;
}

// The three picks carry fewer reasons from one to the next: the first has why, how, a url and a
// cost, the second only why with its local text, the third only the local text. A reader of the
// reply has to cope with each of these missing.
QJsonObject picks(const StoreWords &say)
{
    const QJsonObject first = pickOf(2, 1, say,
        {{u"url"_s, u"https://projects.example/lead-sorter"_s},
            {u"why"_s, u"הלידים מגיעים כל יום וממוינים ביד"_s},
            {u"local_why"_s,
                say(u"הלידים מגיעים כל יום וממוינים ביד"_s,
                    u"Leads arrive every day and are sorted by hand"_s,
                    u"Лиды приходят каждый день и сортируются вручную"_s)},
            {u"how"_s, u"נכנס לפני שליחת הליד לצוות"_s},
            {u"local_how"_s,
                say(u"נכנס לפני שליחת הליד לצוות"_s, u"Sits before a lead is handed to the team"_s,
                    u"Встаёт перед передачей лида команде"_s)},
            {u"cost"_s,
                QJsonObject {
                    {u"cost_day_usd"_s, 0.12}, {u"rux_day_usd"_s, 0.1}, {u"system2_day_usd"_s, 0.02}}}});
    const QJsonObject second = pickOf(12, 2, say,
        {{u"why"_s, u"חוסך שיחה אחת ביום"_s},
            {u"local_why"_s,
                say(u"חוסך שיחה אחת ביום"_s, u"Saves one call a day"_s, u"Экономит один звонок в день"_s)}});
    const QJsonObject third = pickOf(1, 3, say,
        {{u"local_why"_s, say(u"מסנן דואר זבל"_s, u"Keeps junk mail out"_s, u"Отсеивает спам"_s)}});
    return {{u"date"_s, demoStamp(u"2026-12-19"_s)}, {u"pool"_s, itemCount}, {u"finalists"_s, 12},
        {u"items"_s, QJsonArray {first, second, third}}};
}

// These are built for each request instead of being kept in the account, so their texts follow the
// asked language. The second one has no title or note.
QJsonArray fixedInstalls(const StoreWords &say)
{
    return {
        QJsonObject {{u"id"_s, u"i-triage"_s}, {u"slug"_s, u"support-triage"_s}, {u"status"_s, u"pending"_s},
            {u"title"_s, say(u"מיון פניות"_s, u"Support triage"_s, u"Сортировка обращений"_s)},
            {u"note"_s, say(u"מחכה להוראות"_s, u"Waiting for instructions"_s, u"Ждёт указаний"_s)}},
        QJsonObject {{u"id"_s, u"i-spam"_s}, {u"slug"_s, u"spam-guard"_s}, {u"status"_s, u"installed"_s}}};
}

// Returns the status that decides whether an install is refused. The account's own installs are
// searched first, then the fixed "spam-guard"; an empty string means nothing stands in the way.
// The slug here must match the installed entry in fixedInstalls().
QString statusOf(const StoreAccount &account, const QString &slug)
{
    for (const QJsonObject &made : account.installs)
        if (made.value(u"slug"_s).toString() == slug)
            return made.value(u"status"_s).toString();
    if (slug == u"spam-guard")
        return u"installed"_s;
    return QString();
}

} // namespace store_fixtures

// Works on a copy of the given array, so the caller's list stays as it was; a user without
// installs gets it back unchanged.
QJsonArray storeInstalls(Standin &standin, const QString &user, const QJsonArray &listed)
{
    QJsonArray out = listed;
    for (const QJsonObject &made : store_fixtures::storeAccountOf(standin, user).installs)
        out.append(made);
    return out;
}

QJsonObject storeBrief()
{
    return {{u"count"_s, store_fixtures::itemCount}, {u"topics"_s, store_fixtures::topicIds.size()},
        {u"synced_at"_s, demoStamp(u"2026-12-18T05:00:00Z"_s)}};
}

void storeRoutes(Standin &standin)
{
    using namespace store_fixtures;
    standin.route(storePath, [&standin](const Standin::Seen &seen) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        const StoreWords say {seen.queryItem(u"lang"_s)};
        QJsonArray items;
        for (int i = 0; i < itemCount; ++i)
            items.append(item(i, say));
        // Fixed installs come first, then the account's in the order they were made.
        QJsonArray installs = fixedInstalls(say);
        for (const QJsonObject &made : storeAccountOf(standin, seen.user).installs)
            installs.append(made);
        const QJsonObject reply {{u"items"_s, items}, {u"topics"_s, topics(items)}, {u"installs"_s, installs},
            {u"picks"_s, picks(say)}};
        return Reply::page(compactJson(reply), seen.header("x-qv-have"));
    });
    standin.route(storePath + u"/*"_s, [&standin](const Standin::Seen &seen) {
        // The extra 1 skips the slash after the store's path. The rest is still percent-encoded,
        // so "lead%20sorter" has to be decoded before it can equal the slug "lead sorter".
        const QString rest = seen.path.mid(storePath.size() + 1);
        const QString slug = QUrl::fromPercentEncoding(rest.toUtf8());
        bool known = false;
        for (int i = 0; i < itemCount && !known; ++i)
            known = slugOf(i) == slug;
        // An unknown slug is a 404 whatever the method; only a known one can get the wrong-method
        // answer.
        if (rest.contains(u'/') || !known)
            return Reply::failure(404, u"not_found"_s, u"No store system of that name."_s);
        if (seen.method != "POST")
            return Reply::wrongMethod();
        const std::optional<QJsonObject> body = objectOf(seen.body);
        if (!body || body->value(u"action"_s).toString() != u"install")
            return Reply::failure(400, u"bad_request"_s, u"The action must be install."_s);
        StoreAccount &account = storeAccountOf(standin, seen.user);
        const QString status = statusOf(account, slug);
        if (status == u"installed")
            return Reply::json(409, {{u"error"_s, u"already_installed"_s}});
        if (status == u"building")
            return Reply::json(409, {{u"error"_s, u"already_building"_s}});
        // This slug and the next return before the append, so neither ever shows up among the
        // installs and repeating the request gives the same answer.
        if (slug == u"chat-offline")
            return Reply::json(503, {{u"error"_s, u"chat_unavailable"_s}});
        if (slug == u"quiet-helper")
            return Reply::json(200, {{u"ok"_s, true}});
        const QString made = slug.startsWith(u"review-") ? u"pending"_s : u"building"_s;
        // The id is the slug behind "i-", and the instructions are cut to their first 200
        // characters; without instructions the activity is an empty string.
        const QJsonObject install {{u"id"_s, u"i-"_s + slug}, {u"slug"_s, slug}, {u"status"_s, made},
            {u"title"_s, u"Install of "_s + slug},
            {u"activity"_s, body->value(u"instructions"_s).toString().left(200)}};
        account.installs.append(install);
        return Reply::json(200, {{u"install"_s, install}});
    });
}

} // namespace standin
