#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "coach/coach_api.h"
#include "coach/coach_reply_records.h"
#include "coach/coach_session_records.h"
#include "coach/coach_text.h"
#include "core/lang.h"
#include "net/api.h"
#include "standin/coach/coach_routes.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace coach_api_test {

namespace {

const QString sessions = u"webapi/coach/sessions"_s;

// The request id is what marks a repeat: sending "r1" twice has to give the first reply again.
QJsonObject segmentBody(const QString &requestId, const QString &text)
{
    return {{u"request_id"_s, requestId}, {u"text"_s, text}, {u"speaker_active"_s, true}};
}

// What a coach call threw, in the user's words.
template <typename T> QString failureOf(QCoro::Task<T> task)
{
    // Success returns a marker instead of an empty string, because an empty string is a real
    // outcome here: an expired cookie fails with no words at all.
    try {
        run(std::move(task));
    } catch (const std::exception &error) {
        return CoachText::failure(error);
    }
    return u"(no failure)"_s;
}

// Every message logged while it lives.
class LogCatch
{
public:
    // Qt's message handler is one per process, so the previous one is kept and put back on
    // destruction. While the catch lives, messages are collected and not passed on to it.
    LogCatch() { m_previous = qInstallMessageHandler(&LogCatch::keep); }
    ~LogCatch() { qInstallMessageHandler(m_previous); }
    static QStringList &lines()
    {
        // The handler is a plain function with no object to reach, so the list is static. It
        // therefore outlives the catch: it can be read after the handler is restored, and has to
        // be cleared before a new catch.
        static QStringList kept;
        return kept;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext &, const QString &text) { lines().append(text); }
    QtMessageHandler m_previous = nullptr;
};

class CoachCalls : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        // The expected failure texts below are English, so the language is fixed before each test.
        L::setCurrent(L::Language::En);
        signIn();
    }
    standin::CoachService &service() { return standin().state<standin::CoachService>(); }
    CoachSession start(const QString &goal, const QString &language)
    {
        // A call given a body goes out as POST and one without as GET, so the same path starts a
        // session here and lists sessions elsewhere.
        return run(CoachAPI::call<CoachSession>(sessions, {{u"goal"_s, goal}, {u"language"_s, language}}));
    }
};

TEST_F(CoachCalls, WithoutACookieNothingIsSent)
{
    session().cookie.clear();
    EXPECT_THROW(run(CoachAPI::call<CoachSessionsPayload>(sessions)), API::Unauthorized);
    EXPECT_THROW(run(CoachAPI::call<CoachSession>(sessions, {{u"goal"_s, u"x"_s}})), API::Unauthorized);
    // Unauthorized alone could also come from the service's refusal; the zero count shows that
    // both calls stopped before the network.
    EXPECT_EQ(standin().count(sessions), 0);
}

TEST_F(CoachCalls, PostCarriesJsonAndGetCarriesNoBody)
{
    const CoachSession started = start(u"Ask for a raise"_s, u"en"_s);
    const Standin::Seen post = standin().last(sessions);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.header("content-type"), "application/json");
    // Compared as parsed objects, so key order and spacing in the sent bytes do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(post.body).object(),
        (QJsonObject {{u"goal"_s, u"Ask for a raise"_s}, {u"language"_s, u"en"_s}}));
    EXPECT_EQ(post.cookie, session().cookie);
    EXPECT_FALSE(post.header("user-agent").isEmpty());

    run(CoachAPI::call<CoachSession>(CoachAPI::sessionPath(started.id)));
    const Standin::Seen get = standin().last(sessions + u'/' + started.id);
    EXPECT_EQ(get.method, "GET");
    EXPECT_TRUE(get.body.isEmpty());
    EXPECT_TRUE(get.header("content-type").isEmpty());
}

TEST_F(CoachCalls, ExpiredCookieClosesTheCoachAndSignsOut)
{
    standin().expire(session().cookie);
    EXPECT_THROW(run(CoachAPI::call<CoachSessionsPayload>(sessions)), API::Unauthorized);
    EXPECT_EQ(session().coachClosed, 1);
    EXPECT_EQ(session().expired, 1);
}

TEST_F(CoachCalls, AStartedSessionPreparesThenIsReady)
{
    const CoachSession started = start(u"לבקש העלאה"_s, u"he"_s);
    EXPECT_EQ(started.status, u"live"_s);
    ASSERT_TRUE(started.prep);
    EXPECT_EQ(started.prep->state, u"preparing"_s);
    QList<double> progress;
    std::optional<QString> state;
    // The state starts out empty, which differs from "ready", so at least one read is made; the
    // limit of six ends the loop if preparation never finishes.
    for (int read = 0; read < 6 && state != u"ready"_s; ++read) {
        const CoachSession now = run(CoachAPI::call<CoachSession>(CoachAPI::sessionPath(started.id)));
        ASSERT_TRUE(now.prep);
        state = now.prep->state;
        // A missing progress counts as -1, so one that vanishes after a real number breaks the
        // order check below.
        progress.append(now.prep->progress.value_or(-1));
    }
    EXPECT_EQ(state, u"ready"_s);
    ASSERT_GE(progress.size(), 3);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << progress.size();
    // Sorted order allows equal neighbours, so a progress stuck at one value would pass without
    // this line.
    EXPECT_LT(progress.first(), progress.last());
}

TEST_F(CoachCalls, ScriptedPreparationStaysOrFails)
{
    // The setting is changed before each start, and the first session must go on preparing after
    // it has moved to Fails: the outcome belongs to the session, not to the latest setting.
    service().prep = standin::CoachService::Prep::Stays;
    const QString staying = start(u"Stay"_s, u"en"_s).id;
    service().prep = standin::CoachService::Prep::Fails;
    const QString failing = start(u"Fail"_s, u"en"_s).id;
    std::optional<QString> stays;
    std::optional<QString> fails;
    // Six reads, as many as the ready test allows, so "preparing" at the end is not just a slow
    // preparation.
    for (int read = 0; read < 6; ++read) {
        stays = run(CoachAPI::call<CoachSession>(CoachAPI::sessionPath(staying))).prep->state;
        fails = run(CoachAPI::call<CoachSession>(CoachAPI::sessionPath(failing))).prep->state;
    }
    EXPECT_EQ(stays, u"preparing"_s);
    EXPECT_EQ(fails, u"failed"_s);
}

TEST_F(CoachCalls, TheListHoldsLiveAndEndedSessionsInThreeLanguages)
{
    const CoachSessionsPayload list = run(CoachAPI::call<CoachSessionsPayload>(sessions));
    ASSERT_TRUE(list.sessions);
    QStringList statuses;
    QStringList languages;
    for (const CoachSummary &row : *list.sessions) {
        statuses << row.status.value_or(QString());
        languages << row.language.value_or(QString());
    }
    EXPECT_TRUE(statuses.contains(u"live"_s));
    EXPECT_TRUE(statuses.contains(u"ended"_s));
    for (const QString &language : {u"en"_s, u"he"_s, u"ru"_s})
        EXPECT_TRUE(languages.contains(language)) << language.toStdString();
}

TEST_F(CoachCalls, EndingTwiceIsAConflict)
{
    const QString id = start(u"Close the deal"_s, u"en"_s).id;
    const CoachSession ended = run(CoachAPI::call<CoachSession>(CoachAPI::sessionPath(id, u"end"_s), {}));
    EXPECT_EQ(ended.status, u"ended"_s);
    // The same words as a scripted 409 gives in the segment failures test.
    EXPECT_EQ(failureOf(CoachAPI::call<CoachSession>(CoachAPI::sessionPath(id, u"end"_s), {})),
        u"This session has already ended."_s);
}

TEST_F(CoachCalls, SegmentsAnswerInOrderAndRepeatsAreMarked)
{
    const QString id = start(u"Договориться о цене"_s, u"ru"_s).id;
    const QString path = CoachAPI::sessionPath(id, u"segments"_s);
    const CoachSegmentReply first
        = run(CoachAPI::call<CoachSegmentReply>(path, segmentBody(u"r1"_s, u"Привет"_s)));
    const CoachSegmentReply second
        = run(CoachAPI::call<CoachSegmentReply>(path, segmentBody(u"r2"_s, u"Цена?"_s)));
    const CoachSegmentReply again
        = run(CoachAPI::call<CoachSegmentReply>(path, segmentBody(u"r1"_s, u"Привет"_s)));
    // Both are optional and dereferenced from here on, so the test stops if either is missing.
    ASSERT_TRUE(first.seq && second.seq);
    EXPECT_LT(*first.seq, *second.seq);
    EXPECT_EQ(again.seq, first.seq);
    EXPECT_EQ(again.duplicate, true);
    EXPECT_EQ(first.duplicate, false);
    ASSERT_TRUE(first.cue);
    EXPECT_TRUE(first.cue->id && first.cue->category && first.cue->text && first.cue->spoken);
    // Milliseconds and a zone, as the reply's age is computed from it.
    ASSERT_TRUE(first.at);
    EXPECT_TRUE(CoachText::parse(first.at));
    // Ten characters of date, the "T", twelve of time with milliseconds and a "Z" make 24; a reply
    // without milliseconds would be shorter.
    EXPECT_EQ(first.at->size(), 24) << first.at->toStdString();

    // The cursor is exclusive: asking after the first seq returns the second reply alone.
    const CoachResponses page = run(CoachAPI::call<CoachResponses>(CoachAPI::responsesPath(id, *first.seq)));
    ASSERT_EQ(page.responses.size(), 1);
    EXPECT_EQ(page.responses.at(0).seq, second.seq);
    EXPECT_EQ(page.cursor, *second.seq);
    EXPECT_EQ(standin().last(sessions + u'/' + id + u"/responses"_s).queryItem(u"after"_s),
        QString::number(*first.seq));

    service().shuffled = true;
    const CoachResponses shuffled = run(CoachAPI::call<CoachResponses>(CoachAPI::responsesPath(id, 0)));
    // Three segments were posted but two replies are held, so the repeated "r1" added none.
    ASSERT_EQ(shuffled.responses.size(), 2);
    EXPECT_GT(shuffled.responses.at(0).seq, shuffled.responses.at(1).seq);
    // The cursor is the highest seq, not that of the last row: the last row here is the first
    // reply. Taking the last row's would fetch the second reply again.
    EXPECT_EQ(shuffled.cursor, *second.seq);
}

TEST_F(CoachCalls, ScriptedSegmentFailuresReachTheirWords)
{
    const QString id = start(u"Ask for a raise"_s, u"en"_s).id;
    // Used up in order, one for each call. 500 has no words of its own and shows as the bare
    // status.
    service().segmentFailures = {422, 503, 404, 409, 500};
    const QString path = CoachAPI::sessionPath(id, u"segments"_s);
    QStringList words;
    for (int i = 0; i < 5; ++i)
        words << failureOf(CoachAPI::call<CoachSegmentReply>(path, segmentBody(u"r%1"_s.arg(i), u"Hello"_s)));
    EXPECT_EQ(words,
        (QStringList {u"The segment could not be read."_s, u"The coach is busy, try again."_s,
            u"Earpiece Agent is not available on the server yet."_s, u"This session has already ended."_s,
            u"HTTP 500"_s}));
}

TEST_F(CoachCalls, RefusalsCarryNoBody)
{
    signIn(Standin::memberName.toString());
    EXPECT_EQ(failureOf(CoachAPI::call<CoachSessionsPayload>(sessions)), u"Available to the owner only"_s);
    EXPECT_EQ(
        failureOf(CoachAPI::call<CoachSession>(sessions, {{u"goal"_s, u"x"_s}, {u"language"_s, u"en"_s}})),
        u"Available to the owner only"_s);
    // Back to the owner first, so that the refusal below can come only from the absent service and
    // not from the member's rights.
    signIn();
    service().absent = true;
    EXPECT_EQ(
        failureOf(CoachAPI::call<CoachSession>(sessions, {{u"goal"_s, u"x"_s}, {u"language"_s, u"en"_s}})),
        u"Earpiece Agent is not available on the server yet."_s);
}

// An id from the service must stay one segment: "?" would cut the path into a query, "/" and
// ".." would move the request carrying the cookie to another endpoint.
TEST_F(CoachCalls, SessionIdsStayOnePathSegment)
{
    // Each session is stored under its raw id, so the read finds it only if the path was escaped
    // and then decoded back to the same id.
    for (const QString &id : {u"a?b"_s, u"a/b"_s}) {
        standin::CoachService::Session hostile;
        hostile.record = {{u"id"_s, id}, {u"status"_s, u"live"_s}};
        service().sessions.insert(id, hostile);
        const CoachSession read = run(CoachAPI::call<CoachSession>(CoachAPI::sessionPath(id)));
        EXPECT_EQ(read.id, id);
        const CoachResponses page = run(CoachAPI::call<CoachResponses>(CoachAPI::responsesPath(id, 0)));
        EXPECT_TRUE(page.responses.isEmpty());
    }
    EXPECT_EQ(CoachAPI::sessionPath(u"a?b"_s, u"end"_s), u"webapi/coach/sessions/a%3Fb/end"_s);
    EXPECT_EQ(CoachAPI::responsesPath(u"a/b"_s, 4), u"webapi/coach/sessions/a%2Fb/responses?after=4"_s);
    // The sessions were inserted directly, not started, so any request counted here would have
    // slipped from an id's path to the list itself.
    EXPECT_EQ(standin().count(sessions), 0);

    standin().clearSeen();
    // Escaping cannot help these: dots need no escape and are resolved as path steps, and an empty
    // id leaves no segment. They have to be refused instead.
    for (const QString &id : {u".."_s, u"."_s, QString()}) {
        QString failure;
        try {
            // The path is built inside this try. Passed to failureOf, it would be built before
            // that function's own try began, and an exception from it would escape.
            run(CoachAPI::call<CoachSession>(CoachAPI::sessionPath(id, u"end"_s), {}));
        } catch (const std::exception &error) {
            failure = CoachText::failure(error);
        }
        EXPECT_EQ(
            failure, u"The server answered in an unexpected shape: id cannot stand in a request path"_s);
    }
    EXPECT_EQ(standin().count(sessions), 0);
    // Where "webapi/coach/sessions/../end" would land once its ".." is resolved.
    EXPECT_EQ(standin().count(u"webapi/coach/end"_s), 0);
}

TEST_F(CoachCalls, AMalformedAnswerFailsWithItsPath)
{
    const QString id = start(u"Ask"_s, u"en"_s).id;
    const QString path = CoachAPI::sessionPath(id, u"responses"_s);
    // Scripted by path alone, though the request also carries "after=0". The second row's seq is a
    // string, and rows count from zero, hence "responses.1.seq" in the failure.
    standin().answer(path, 200, R"({"responses": [{"seq": 1}, {"seq": "2"}], "cursor": 2})");
    EXPECT_EQ(failureOf(CoachAPI::call<CoachResponses>(CoachAPI::responsesPath(id, 0))),
        u"The server answered in an unexpected shape: responses.1.seq is not Int"_s);
    standin().clearScripts();
    standin().answer(sessions, 200, "<html>busy</html>", "text/html");
    EXPECT_EQ(failureOf(CoachAPI::call<CoachSessionsPayload>(sessions)),
        u"The server answered in an unexpected shape: the reply is not JSON"_s);
    standin().clearScripts();
    standin().answer(sessions, 200, R"({"id": 7})");
    EXPECT_EQ(failureOf(CoachAPI::call<CoachSession>(sessions, {{u"goal"_s, u"x"_s}})),
        u"The server answered in an unexpected shape: id is not String"_s);
}

TEST_F(CoachCalls, TheCookieAppearsInNoLogAndNoFailure)
{
    // Copied up front, so the checks at the end do not depend on what the expiry leaves in the
    // session.
    const QString cookie = session().cookie;
    QStringList words;
    {
        const LogCatch logs;
        LogCatch::lines().clear();
        // This and the next two scripts each cover one request, so the four calls meet a server
        // error, a dropped connection, a reply that is not JSON and an expired cookie in turn.
        // Here the body's detail becomes the words, instead of the bare status.
        standin().answer(
            sessions, 500, R"({"error": "internal", "detail": "Coach crashed"})", "application/json", 1);
        words << failureOf(CoachAPI::call<CoachSessionsPayload>(sessions));
        standin().drop(sessions, 1);
        words << failureOf(CoachAPI::call<CoachSessionsPayload>(sessions));
        standin().answer(sessions, 200, "not json", "text/plain", 1);
        words << failureOf(CoachAPI::call<CoachSessionsPayload>(sessions));
        standin().expire(cookie);
        words << failureOf(CoachAPI::call<CoachSessionsPayload>(sessions));
    }
    // Exact texts, so a cookie leaking into any failure would show here; the log lines vary and
    // are searched for it instead.
    EXPECT_EQ(words,
        (QStringList {u"Coach crashed"_s, u"Cannot reach the server."_s,
            u"The server answered in an unexpected shape: the reply is not JSON"_s, QString()}));
    for (const QString &line : LogCatch::lines())
        EXPECT_FALSE(line.contains(cookie)) << line.toStdString();
}

// The speech stream sets its own Cookie header: a session that kept or added cookies would send
// a stale one beside it, or keep the service's Set-Cookie past a sign-out.
TEST(CoachSpeechSession, KeepsNoCookiesNoCacheAndTimesOutTransfers)
{
    QNetworkAccessManager &speech = CoachAPI::speech();
    // Every call must return the same manager, and one apart from the general one, whose cookies
    // would otherwise travel with the stream.
    EXPECT_EQ(&speech, &CoachAPI::speech());
    EXPECT_NE(&speech, &API::network());
    const QUrl base(u"http://127.0.0.1:8765/"_s);
    // Offers the jar a cookie as a reply would; asking for the same address must then give nothing
    // back.
    speech.cookieJar()->setCookiesFromUrl({QNetworkCookie("qv_web_session", "kept")}, base);
    EXPECT_TRUE(speech.cookieJar()->cookiesForUrl(base).isEmpty());
    EXPECT_EQ(speech.cache(), nullptr);
    // In milliseconds: 35 seconds.
    EXPECT_EQ(speech.transferTimeout(), 35000);
}

} // namespace

} // namespace coach_api_test
