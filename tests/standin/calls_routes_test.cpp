#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "standin/route_test.h"
#include "standin/system/calls_routes.h"
#include "support/json_text.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace calls_routes_test {

namespace {

const QString path = u"webapi/calls"_s;

class CallsRoutes : public RouteTest
{
protected:
    QJsonObject read(const QString &user = u"demo"_s)
    {
        const Answer answer = send("GET", path, user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }
    // Looks a call up by id in a page already fetched, so it costs no poll. An unknown id gives an
    // empty object whose fields read as empty strings, so a check for emptiness needs a second
    // one, such as the status, to prove that the row was there.
    QJsonObject call(const QJsonObject &page, const QString &id)
    {
        for (const QJsonValue &one : page.value(u"calls"_s).toArray())
            if (one[u"id"_s].toString() == id)
                return one.toObject();
        return {};
    }
};

TEST_F(CallsRoutes, DemoHoldsEveryKindOfCall)
{
    const QJsonObject page = read();
    EXPECT_TRUE(page.value(u"caller_id"_s).toString().startsWith(u"+972"_s));
    EXPECT_GT(page.value(u"agent_project_id"_s).toInteger(), 0);
    ASSERT_TRUE(page.value(u"agent_dialer"_s).isObject());
    const QJsonArray calls = page.value(u"calls"_s).toArray();
    QSet<QString> directions;
    // A flag is set once a single call meets its whole condition; two calls that meet half of it
    // each do not count.
    bool voicemailOutgoing = false, agentWithAll = false, failedWithRetry = false, plusOne = false,
         emptyOther = false, fraction = false, offset = false;
    for (const QJsonValue &one : calls) {
        const QJsonObject c = one.toObject();
        directions.insert(c[u"direction"_s].toString());
        voicemailOutgoing |= c[u"voicemail"_s].toBool() && c[u"direction"_s].toString() == u"outgoing";
        agentWithAll |= c[u"direction"_s].toString() == u"agent" && !c[u"recording"_s].toString().isEmpty()
            && !c[u"transcript"_s].toString().isEmpty() && !c[u"summary"_s].toString().isEmpty();
        failedWithRetry |= !c[u"error"_s].toString().isEmpty() && !c[u"retry"_s].toString().isEmpty();
        plusOne |= c[u"other"_s].toString().startsWith(u"+1"_s);
        emptyOther |= c[u"other"_s].toString().isEmpty();
        // Both spellings of the time must turn up in the list: one with a fraction, found by its
        // dot, and one whose offset is written +0200 without a colon.
        fraction |= c[u"at"_s].toString().contains(u'.');
        offset |= c[u"at"_s].toString().endsWith(u"+0200"_s);
    }
    EXPECT_TRUE(directions.contains(u"outgoing"_s) && directions.contains(u"incoming"_s));
    EXPECT_TRUE(voicemailOutgoing && agentWithAll && failedWithRetry && plusOne && emptyOther);
    EXPECT_TRUE(fraction && offset);
}

TEST_F(CallsRoutes, AnUnchangedPageIsNotSentAgain)
{
    const Answer first = send("GET", path);
    ASSERT_EQ(first.status, 200);
    // Lower-case hex of the SHA-256 over the raw body bytes. Parsing the JSON and writing it again
    // could change the spacing and with it the digest.
    const QByteArray digest = QCryptographicHash::hash(first.body, QCryptographicHash::Sha256).toHex();
    QNetworkRequest request(QUrl(standin().base().toString() + u'/' + path));
    // The request carries two headers of its own: the session cookie, and the digest of the page
    // the client already has.
    request.setRawHeader("Cookie", "qv_web_session=" + standin().sessionFor(u"demo"_s).toLatin1());
    request.setRawHeader("X-QV-Have", digest);
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Bounds the wait to two seconds. If no reply has come by then, the status attribute is unset
    // and reads as 0, so the test fails instead of hanging. With the loop as receiver, a timer
    // still running at the end of the test is dropped together with it.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 304);
    // The reply belongs to the caller. The loop has returned, so no signal of the reply is being
    // delivered and a plain delete will do.
    delete reply;
}

TEST_F(CallsRoutes, ARetryMovesTheRowOnAtLaterPolls)
{
    // The retry names the job, job-105, while the row that it changes is listed as c-105.
    const Answer answer
        = send("POST", path, u"demo"_s, jsonText({{u"op"_s, u"retry"_s}, {u"id"_s, u"job-105"_s}}));
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.json(), (QJsonObject {{u"ok"_s, true}}));
    // This fetch is the first poll after the retry and shows processing; the next one shows done.
    // An extra read() before this line would step past the middle state.
    EXPECT_EQ(call(read(), u"c-105"_s)[u"status"_s].toString(), u"processing"_s);
    const QJsonObject done = call(read(), u"c-105"_s);
    EXPECT_EQ(done[u"status"_s].toString(), u"done"_s);
    // An empty object would pass this check too; the status compared just above shows that the row
    // was found.
    EXPECT_TRUE(done[u"retry"_s].toString().isEmpty() && done[u"error"_s].toString().isEmpty());
    // Another account's calls are its own.
    EXPECT_EQ(call(read(u"member"_s), u"c-105"_s)[u"status"_s].toString(), u"transcript_failed"_s);
}

struct WriteCase
{
    // Becomes the end of the test's name, so it must be unique in its table and made of letters,
    // digits or underscores.
    const char *name;
    QByteArray body;
    int status;
};

class CallsRouteWrites : public CallsRoutes, public testing::WithParamInterface<WriteCase>
{
};

TEST_P(CallsRouteWrites, RefusesWhatItCannotDo)
{
    EXPECT_EQ(send("POST", path, u"demo"_s, GetParam().body).status, GetParam().status);
}

// A body that is not JSON or has an unknown op gets 400. A retry is a known op, so an id that
// matches no job, the empty one included, gets 404.
INSTANTIATE_TEST_SUITE_P(Rows, CallsRouteWrites,
    testing::Values(WriteCase {"unknownRetry", R"({"op":"retry","id":"job-none"})", 404},
        WriteCase {"emptyRetry", R"({"op":"retry","id":""})", 404},
        WriteCase {"unknownOp", R"({"op":"launch"})", 400}, WriteCase {"notJson", "retry please", 400}),
    [](const testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

struct AudioCase
{
    const char *name;
    QString path;
    int status;
};

class CallsRouteAudio : public CallsRoutes, public testing::WithParamInterface<AudioCase>
{
};

TEST_P(CallsRouteAudio, SendsAKnownRecordingAsWav)
{
    const Answer answer = send("GET", GetParam().path);
    EXPECT_EQ(answer.status, GetParam().status);
    if (answer.status == 200) {
        EXPECT_EQ(answer.type, "audio/wav");
        // RIFF is the tag that opens a WAV file, so this looks at the bytes and not just at the
        // announced type.
        EXPECT_TRUE(answer.body.startsWith("RIFF"));
    }
}

// The %2F stays inside its segment, so the third row asks for a recording called rec-104/x and
// gets 404. The last two rows have a known id but too few or too many segments.
INSTANTIATE_TEST_SUITE_P(Rows, CallsRouteAudio,
    testing::Values(AudioCase {"known", u"webapi/calls/rec-104/audio"_s, 200},
        AudioCase {"unknown", u"webapi/calls/rec-999/audio"_s, 404},
        AudioCase {"encodedSlashIsOneSegment", u"webapi/calls/rec-104%2Fx/audio"_s, 404},
        AudioCase {"noAudioPart", u"webapi/calls/rec-104"_s, 404},
        AudioCase {"moreSegments", u"webapi/calls/rec-104/audio/more"_s, 404}),
    [](const testing::TestParamInfo<AudioCase> &info) { return std::string(info.param.name); });

struct DialCase
{
    const char *name;
    QString to;
    bool ok;
};

class CallsRouteDial : public CallsRoutes, public testing::WithParamInterface<DialCase>
{
};

TEST_P(CallsRouteDial, PlacesCallsToIsraeliNumbersOtherThanTheCallerId)
{
    const int before = int(read().value(u"calls"_s).toArray().size());
    const Answer answer
        = send("POST", path, u"demo"_s, jsonText({{u"op"_s, u"dial"_s}, {u"to"_s, GetParam().to}}));
    // A refused number is still answered with 200; the refusal is told by ok and error in the
    // body.
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.json().value(u"ok"_s).toBool(), GetParam().ok);
    if (!GetParam().ok) {
        EXPECT_EQ(answer.json().value(u"error"_s).toString(), u"bad_number"_s);
    }
    // A placed call is listed at the next poll.
    EXPECT_EQ(read().value(u"calls"_s).toArray().size(), before + (GetParam().ok ? 1 : 0));
}

// Spaces and dashes are accepted, with +972 or with a leading 0. The refused rows are the caller's
// own number, another country code and a number that is too short; after them the list keeps its
// length.
INSTANTIATE_TEST_SUITE_P(Rows, CallsRouteDial,
    testing::Values(DialCase {"international", u"+972 50-123-4567"_s, true},
        DialCase {"local", u"054 123 4567"_s, true}, DialCase {"callerIdItself", u"+97237630500"_s, false},
        DialCase {"unitedStates", u"+14155550123"_s, false}, DialCase {"short", u"050"_s, false}),
    [](const testing::TestParamInfo<DialCase> &info) { return std::string(info.param.name); });

TEST_F(CallsRoutes, TheOwnerHasASipAccountAndTheMemberNone)
{
    const QJsonObject owner = send("POST", path, u"demo"_s, jsonText({{u"op"_s, u"sip_login"_s}})).json();
    EXPECT_TRUE(owner.value(u"ok"_s).toBool());
    EXPECT_FALSE(owner.value(u"password"_s).toString().isEmpty());
    const QJsonObject member = send("POST", path, u"member"_s, jsonText({{u"op"_s, u"sip_login"_s}})).json();
    // Compared as a whole object, so the refusal may not carry a password or another extra field.
    EXPECT_EQ(member, (QJsonObject {{u"ok"_s, false}}));
}

TEST_F(CallsRoutes, TheAddressBookIsKeptForTests)
{
    const QJsonArray contacts {QJsonObject {{u"name"_s, u"Dana"_s}, {u"numbers"_s, QJsonArray {u"050"_s}}}};
    const Answer answer
        = send("POST", path, u"demo"_s, jsonText({{u"op"_s, u"contacts"_s}, {u"contacts"_s, contacts}}));
    EXPECT_EQ(answer.json(), (QJsonObject {{u"ok"_s, true}}));
    EXPECT_EQ(standin::contactsOf(standin(), u"demo"_s), contacts);
}

TEST_F(CallsRoutes, TheAgentsFormIsKeptAndItsCallIsListedThenDone)
{
    const QJsonObject saved = send("POST", path, u"demo"_s,
        jsonText({{u"op"_s, u"dialer"_s}, {u"to"_s, u"0521112233"_s}, {u"brief"_s, u"Book"_s}}))
                                  .json();
    ASSERT_TRUE(saved.value(u"agent_dialer"_s).isObject());
    // The form keeps the number as typed, in contrast to a placed call, whose reply further down
    // has it in +972 form.
    EXPECT_EQ(saved[u"agent_dialer"_s][u"to"_s].toString(), u"0521112233"_s);
    EXPECT_EQ(read().value(u"agent_dialer"_s).toObject(), saved.value(u"agent_dialer"_s).toObject());
    const auto agentCall = [&](const QString &to, const QString &brief) {
        return send("POST", path, u"demo"_s,
            jsonText({{u"op"_s, u"agent_call"_s}, {u"to"_s, to}, {u"brief"_s, brief}}))
            .json();
    };
    // Each of the two refused calls has one fault: first a foreign number with a good brief, then
    // a good number with a brief of three spaces.
    EXPECT_EQ(agentCall(u"+14155550123"_s, u"Book"_s).value(u"error"_s).toString(), u"bad_number"_s);
    EXPECT_EQ(agentCall(u"0521112233"_s, u"   "_s).value(u"error"_s).toString(), u"no_brief"_s);
    const QJsonObject placed = agentCall(u"052 111 2233"_s, u"Book a table"_s);
    EXPECT_TRUE(placed.value(u"ok"_s).toBool());
    // The spaces are dropped and the leading 0 gives way to +972.
    EXPECT_EQ(placed.value(u"to"_s).toString(), u"+972521112233"_s);
    // The new call is listed first. This is its first poll, in_progress; the bare read() below is
    // the second, and the third has to find it done. The id taken here is what finds the row
    // again.
    const QJsonObject first = read().value(u"calls"_s).toArray().first().toObject();
    EXPECT_EQ(first[u"direction"_s].toString(), u"agent"_s);
    EXPECT_EQ(first[u"status"_s].toString(), u"in_progress"_s);
    read();
    const QJsonObject done = call(read(), first[u"id"_s].toString());
    EXPECT_EQ(done[u"status"_s].toString(), u"done"_s);
    EXPECT_FALSE(done[u"recording"_s].toString().isEmpty());
}

TEST_F(CallsRoutes, SignedOutIsRefused)
{
    EXPECT_EQ(send("GET", path, QString()).status, 401);
    // The audio address asks for a session as well, even for a recording that exists.
    EXPECT_EQ(send("GET", u"webapi/calls/rec-104/audio"_s, QString()).status, 401);
}

} // namespace

} // namespace calls_routes_test
