#include <QJsonArray>
#include <QJsonObject>

#include "standin/accounts.h"
#include "standin/chat/chat_state.h"
#include "standin/chat/route_votes.h"
#include "standin/reply.h"
#include "standin/standin.h"
#include "standin/demo_time.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace router_fixtures {

// Two languages only, Hebrew and English, so a Russian reader has no entry of their own here.
QJsonObject words(const QString &he, const QString &en)
{
    return {{u"he"_s, he}, {u"en"_s, en}};
}

// Passes run from newest to oldest, three days apart, matching every_days in the reply. Their
// shapes differ on purpose of coverage: the timed-out one has an error and no scores, and the
// oldest has no rubric, review or trigger. Scores are strings. A higher candidate score does not
// imply promotion: 0.9 against 0.71 is still "kept".
QJsonArray passes()
{
    return {
        QJsonObject {{u"at"_s, demoStamp(u"2026-12-18T09:00:00Z"_s)}, {u"outcome"_s, u"system2_timeout"_s},
            {u"trigger"_s, u"votes"_s}, {u"effort"_s, u"medium"_s}, {u"brain"_s, u"sonnet"_s},
            {u"fallback"_s, QJsonArray {u"opus"_s}},
            {u"error"_s,
                QJsonObject {{u"id"_s, u"e-41"_s}, {u"source"_s, u"router"_s},
                    {u"title"_s, u"The pass timed out"_s}, {u"detail"_s, u"No answer in 300 s"_s},
                    {u"category"_s, u"timeout"_s}, {u"at"_s, demoSeconds(1797584400.0)}}}},
        QJsonObject {{u"at"_s, demoStamp(u"2026-12-15T09:00:00Z"_s)}, {u"outcome"_s, u"promoted"_s},
            {u"score"_s, u"0.71"_s}, {u"candidate_score"_s, u"0.78"_s}, {u"rubric"_s, u"small edit"_s},
            {u"promoted"_s, true},
            {u"cases_kept"_s, QJsonArray {u"split the invoice batch"_s, u"continue #12"_s}},
            {u"cases_dropped"_s, 1},
            {u"notes"_s,
                u"Messages that name #12/#15 together now continue the older task; #12 alone stays a new task."_s},
            {u"review"_s,
                QJsonObject {{u"routes"_s, 24}, {u"wrong"_s, 3},
                    {u"summary"_s, u"שלוש הודעות על #12/#15 נשלחו למשימה חדשה במקום להמשיך את #12"_s}}},
            {u"votes_up"_s, 3}, {u"votes_down"_s, 1}, {u"trigger"_s, u"scheduled"_s},
            {u"effort"_s, u"high"_s}, {u"brain"_s, u"opus"_s}},
        QJsonObject {{u"at"_s, demoStamp(u"2026-12-12T09:00:00Z"_s)}, {u"outcome"_s, u"kept"_s},
            {u"score"_s, u"0.71"_s}, {u"candidate_score"_s, u"0.9"_s}, {u"rubric"_s, u"full rewrite"_s},
            {u"promoted"_s, false}, {u"cases_kept"_s, QJsonArray {}},
            {u"review"_s, QJsonObject {{u"routes"_s, 0}}}, {u"votes_up"_s, 2}, {u"trigger"_s, u"manual"_s}},
        QJsonObject {{u"at"_s, demoStamp(u"2026-12-09T09:00:00Z"_s)}, {u"outcome"_s, u"kept"_s},
            {u"score"_s, u"0.70"_s}, {u"candidate_score"_s, u"0.69"_s},
            {u"cases_kept"_s, QJsonArray {u"fast for greetings"_s}},
            {u"notes"_s, u"The proposed edit lost on the probe set (#12 and #15 were routed the same)."_s},
            {u"votes_up"_s, 1}, {u"votes_down"_s, 2}},
    };
}

// The server's record of one vote: what the client sent, in its own types, with what only the
// server knows.
QJsonObject voteRecord(const ChatState &chats, const RouteVotes::Vote &vote)
{
    const QJsonObject &body = vote.body;
    QJsonObject record;
    // A seq that is missing or not a number reads as 0, and the record carries that 0.
    const qint64 seq = body.value(u"seq"_s).toInteger();
    record.insert(u"seq"_s, seq);
    // The key lists here and below decide what passes from the client's body: a key not named, or
    // one of the wrong type, is dropped without an error.
    for (const QString &key : {u"vote"_s, u"want"_s, u"level"_s, u"note"_s, u"parts_note"_s})
        if (body.value(key).isString())
            record.insert(key, body.value(key));
    // Whole numbers only: toInteger() gives 0 for a fraction, so parts 2.5 is recorded as 0, while
    // parts "2" is a string and is left out.
    for (const QString &key : {u"parts"_s, u"continue_task"_s})
        if (body.value(key).isDouble())
            record.insert(key, body.value(key).toInteger());
    // Aspect names are open, but their values must be strings: {"tone": "good", "speed": 3} keeps
    // tone alone. If none survive, the key is omitted instead of sent as an empty object.
    QJsonObject aspects;
    const QJsonObject sent = body.value(u"aspects"_s).toObject();
    for (auto it = sent.begin(); it != sent.end(); ++it)
        if (it->isString())
            aspects.insert(it.key(), *it);
    if (!aspects.isEmpty())
        record.insert(u"aspects"_s, aspects);
    // The text is searched in the voter's own main chat, and the first message with this seq wins.
    // With no match the record simply has no "message".
    for (const QJsonObject &message : chats.messages(vote.user, ChatState::mainChat.toString()))
        if (message.value(u"seq"_s).toInteger() == seq) {
            record.insert(u"message"_s, message.value(u"text"_s).toString());
            break;
        }
    // From here on the values are constants, the same for every vote whatever its message was.
    record.insert(u"lane"_s, u"task"_s);
    record.insert(u"effort"_s, u"high"_s);
    record.insert(u"learned"_s, false);
    record.insert(u"case"_s, u"route"_s);
    // parts_ran accompanies a numeric parts only, and is 1 whatever number was asked for: parts 3
    // still gives 1.
    if (body.value(u"parts"_s).isDouble())
        record.insert(u"parts_ran"_s, 1);
    return record;
}

Reply routerPlugin(Standin &standin, const Standin::Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const Accounts::User *user = standin.accounts().user(seen.user);
    if (!user || user->role != u"owner"_s)
        return Reply::failure(403, u"forbidden"_s, u"Only the owner sees the router."_s);
    const RouteVotes &kept = standin.state<RouteVotes>();
    const ChatState &chats = standin.state<ChatState>();
    QJsonArray recent;
    qint64 up = 0;
    qint64 down = 0;
    // Walks the votes from last stored to first, so recent lists the latest addition on top. The
    // store holds every user's votes, hence the filter before anything is counted.
    for (auto it = kept.votes.crbegin(); it != kept.votes.crend(); ++it) {
        if (it->user != seen.user)
            continue;
        // The tally reads the finished record, not the raw body. Whatever is not exactly "up",
        // including a missing vote, counts as down.
        const QJsonObject record = voteRecord(chats, *it);
        (record.value(u"vote"_s) == u"up"_s ? up : down) += 1;
        recent.append(record);
    }
    // Live votes are added to a fixed history of 12 up and 5 down. With 3 up and 2 down stored, up
    // is 15, down is 7, waiting is 5 and votes_toward_pass is 5 % 4 = 1. The 4 there must stay
    // equal to votes_per_pass. At exactly 4 votes the progress returns to 0 while waiting stays 4,
    // since no pass runs here to consume them.
    const QJsonObject learning {{u"every_days"_s, 3}, {u"next_pass"_s, demoStamp(u"2026-12-21T09:00:00Z"_s)},
        {u"votes_per_pass"_s, 4}, {u"votes_toward_pass"_s, qint64(recent.size() % 4)},
        {u"votes"_s,
            QJsonObject {{u"up"_s, 12 + up}, {u"down"_s, 5 + down}, {u"waiting"_s, qint64(recent.size())}}},
        {u"passes"_s, passes()}, {u"recent_votes"_s, recent}};
    const QJsonObject plugin {{u"name"_s, u"rux-router"_s},
        {u"title"_s, words(u"למידת נתב הודעות"_s, u"Message Router Learning"_s)},
        {u"summary"_s,
            words(u"הנתב מחליט איך לטפל בכל הודעה, ולומד מההצבעות שלך"_s,
                u"The router decides how each message is handled, and learns from your votes"_s)},
        {u"features"_s,
            QJsonArray {words(u"בוחר תשובה מהירה, משימה חדשה או המשך משימה"_s,
                            u"Picks a quick answer, a new task or a continued task"_s),
                words(u"מחליט מתי לפצל הודעה לכמה משימות"_s, u"Decides when to split a message into tasks"_s),
                words(u""_s, u"Chooses the thinking level"_s)}},
        {u"learning"_s, learning}};
    return Reply::json(200, {{u"plugin"_s, plugin}});
}

} // namespace router_fixtures

void routerPluginRoutes(Standin &standin)
{
    using namespace router_fixtures;
    // The lambda holds standin by reference and passes it on at each request, so votes cast after
    // registration show up in the next GET.
    standin.route(u"webapi/plugins/rux-router"_s,
        [&standin](const Standin::Seen &seen) { return routerPlugin(standin, seen); });
}

} // namespace standin
