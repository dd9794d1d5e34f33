#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

#include "core/clock.h"
#include "net/api.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace {

using SendPoint = StandinTest;

API::Outgoing echoRequest(const QString &cookie, bool conditional = false)
{
    API::Outgoing request;
    request.url = API::url(u"webapi/echo"_s);
    // The cookie is a plain header that the caller supplies, so a test can send one that is no
    // longer the session's.
    request.setHeader("Cookie", "qv_web_session=" + cookie.toUtf8());
    // This header is what makes a 304 an accepted answer. With it the 304 row gives a Reply;
    // without it the same status is thrown as Failed with "HTTP 304".
    if (conditional)
        request.setHeader("X-QV-Have", "abc");
    return request;
}

struct StatusCase
{
    const char *name;
    int status;
    QByteArray body;
    bool conditional;
    int failedStatus; // 0: success
    QString text;
    QString code;
    bool unreachable;
};
class StatusRows : public StandinTest, public testing::WithParamInterface<StatusCase>
{
};

TEST_P(StatusRows, MapsTheReply)
{
    const StatusCase &row = GetParam();
    signIn();
    standin().answer(u"webapi/echo"_s, row.status, row.body, "application/json", 1);
    if (row.failedStatus == 0) {
        const API::Reply reply = run(API::exchange(echoRequest(session().cookie, row.conditional)));
        EXPECT_EQ(reply.status, row.status);
        EXPECT_EQ(reply.data, row.status == 304 ? QByteArray() : row.body);
        return;
    }
    try {
        run(API::exchange(echoRequest(session().cookie, row.conditional)));
        // FAIL() records the failure and returns; it does not throw, so the handler below cannot
        // swallow it. An exception of another type leaves the test body, and GoogleTest reports
        // it.
        FAIL() << "no failure";
    } catch (const API::Failed &failed) {
        EXPECT_EQ(failed.status, row.failedStatus);
        EXPECT_EQ(failed.text(), row.text);
        EXPECT_EQ(failed.code, row.code);
        EXPECT_EQ(failed.unreachable(), row.unreachable);
    }
}

// The rows fix how the text is chosen: detail comes before error, error alone serves as both text
// and code, and a body that is not JSON falls back to the status. A detail of the wrong type
// spoils the whole body: {"error":"x","detail":5} gives "HTTP 400" and an empty code. Statuses 502
// and 524 count as unreachable, while 500 does not.
INSTANTIATE_TEST_SUITE_P(Rows, StatusRows,
    testing::Values(StatusCase {"emptyOk", 200, "", false, 0, {}, {}, false},
        StatusCase {"created", 201, R"({"id":1})", false, 0, {}, {}, false},
        StatusCase {"notModifiedAnswered", 304, "", true, 0, {}, {}, false},
        StatusCase {"notModifiedUnasked", 304, "", false, 304, u"HTTP 304"_s, {}, false},
        StatusCase {"detailAndError", 500, R"({"error":"boom","detail":"It broke"})", false, 500,
            u"It broke"_s, u"boom"_s, false},
        StatusCase {"errorOnly", 409, R"({"error":"taken"})", false, 409, u"taken"_s, u"taken"_s, false},
        StatusCase {"htmlBody", 500, "<html>Server Error</html>", false, 500, u"HTTP 500"_s, {}, false},
        StatusCase {
            "nonStringDetail", 400, R"({"error":"x","detail":5})", false, 400, u"HTTP 400"_s, {}, false},
        StatusCase {"edgeDown", 502, "<html>Bad gateway</html>", false, 502, u"HTTP 502"_s, {}, true},
        StatusCase {"edgeTimeout", 524, "", false, 524, u"HTTP 524"_s, {}, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SendPoint, ExpiredCurrentSessionSignsOutOnceEvenForTwoReplies)
{
    signIn();
    const QString cookie = session().cookie;
    standin().expire(cookie);
    int unauthorized = 0;
    // Two requests with the same, now expired, cookie come back together.
    auto first = [](QString c, int *count) -> QCoro::Task<> {
        // The cookie and the counter are parameters and not captures, because a coroutine frame
        // keeps its own copies of parameters but not of captures.
        try {
            co_await API::exchange(echoRequest(c));
        } catch (const API::Unauthorized &) {
            ++*count;
        }
    };
    // Both requests start before the event loop runs again, so both carry the cookie before either
    // reply can clear the session.
    auto a = first(cookie, &unauthorized);
    auto b = first(cookie, &unauthorized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return unauthorized == 2; }, patientMs));
    // Exactly one expiry for two refused replies: the second one finds its cookie no longer
    // current. Closing the coach may happen more than once, hence the looser check below.
    EXPECT_EQ(session().expired, 1);
    EXPECT_GE(session().coachClosed, 1);
    EXPECT_TRUE(session().cookie.isEmpty());
}

TEST_F(SendPoint, UnauthorizedForAnOlderCookieLeavesTheNewSession)
{
    signIn();
    const QString older = session().cookie;
    standin().expire(older);
    signIn(u"member"_s); // signed in again meanwhile
    // The caller still hears Unauthorized, but a refusal may end the session only if it concerns
    // the cookie now in use. Otherwise a late reply to an old request would sign the user out
    // again.
    EXPECT_THROW(run(API::exchange(echoRequest(older))), API::Unauthorized);
    EXPECT_EQ(session().expired, 0);
    EXPECT_EQ(session().coachClosed, 0);
    EXPECT_FALSE(session().cookie.isEmpty());
}

// The stand-in drops a connection after the head of a 200 that announced a body: the network
// layer reports most such replies as lost, but not every one, so the send point measures the body.
TEST_F(SendPoint, DroppedConnectionIsATransportErrorEveryTime)
{
    signIn();
    constexpr int tries = 150;
    standin().drop(u"webapi/echo"_s); // every time: the network layer may ask again itself
    int failures = 0;
    for (int i = 0; i < tries; ++i) {
        try {
            run(API::exchange(echoRequest(session().cookie)));
            // ADD_FAILURE lets the loop go on where FAIL would return, so one run shows how many
            // of the 150 tries slipped through.
            ADD_FAILURE() << "a dropped reply passed as whole at try " << i;
        } catch (const API::TransportError &error) {
            // A lost reply must not look cancelled, because Say::failure gives no text for a
            // cancelled request and the user would see no reason.
            EXPECT_FALSE(error.cancelled());
            ++failures;
        }
    }
    EXPECT_EQ(failures, tries);
}

struct CutCase
{
    const char *name;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray method;
    int status;
    // The number of body bytes that arrived, compared with the announced length: 63 of 64 is cut,
    // 64 of 64 is whole.
    qsizetype received;
    bool cut;
};
class BodyCut : public testing::TestWithParam<CutCase>
{
};

TEST_P(BodyCut, OnlyABodyShorterThanItsLength)
{
    const CutCase &row = GetParam();
    EXPECT_EQ(API::bodyCutShort(row.headers, row.method, row.status, row.received), row.cut);
}

using Headers = QList<QPair<QByteArray, QByteArray>>;
// A body counts as cut only when a usable length promises more than arrived. Header names match in
// any case and spaces round the number are ignored, so " 64 " with 63 bytes is cut, while "lots"
// and "-5" prove nothing. For gzip the length counts compressed bytes, so it cannot be compared
// with the received count. Replies to HEAD, and those with 204 or 304, carry no body whatever the
// header says.
INSTANTIATE_TEST_SUITE_P(Rows, BodyCut,
    testing::Values(CutCase {"short", Headers {{"Content-Length", "64"}}, "GET", 200, 0, true},
        CutCase {"one_short", Headers {{"content-length", " 64 "}}, "POST", 500, 63, true},
        CutCase {"whole", Headers {{"Content-Length", "64"}}, "GET", 200, 64, false},
        CutCase {"no_length", Headers {}, "GET", 200, 0, false},
        CutCase {"junk_length", Headers {{"Content-Length", "lots"}}, "GET", 200, 0, false},
        CutCase {"negative_length", Headers {{"Content-Length", "-5"}}, "GET", 200, 0, false},
        CutCase {"compressed", Headers {{"Content-Encoding", "gzip"}, {"Content-Length", "64"}}, "GET", 200,
            10, false},
        CutCase {"identity", Headers {{"Content-Encoding", "identity"}, {"Content-Length", "64"}}, "GET", 200,
            10, true},
        CutCase {"head", Headers {{"Content-Length", "64"}}, "HEAD", 200, 0, false},
        CutCase {"not_modified", Headers {{"Content-Length", "64"}}, "GET", 304, 0, false},
        CutCase {"no_content", Headers {{"Content-Length", "64"}}, "GET", 204, 0, false}),
    [](const testing::TestParamInfo<CutCase> &row) { return std::string(row.param.name); });

TEST_F(SendPoint, SilentServerTimesOutOnTheAppClock)
{
    signIn();
    standin().delay(u"webapi/echo"_s, 2000, 1);
    API::Outgoing request = echoRequest(session().cookie);
    request.timeout = 20;
    Clock::shared().setDeadlineScale(0.01); // 200 ms
    try {
        run(API::exchange(request));
        FAIL() << "no failure";
    } catch (const API::TransportError &error) {
        EXPECT_EQ(error.code, QNetworkReply::TimeoutError);
    }
}

TEST_F(SendPoint, SendsNoCookieItWasNotGivenAndStoresNone)
{
    signIn();
    // This request carries no Cookie header. The echo after it is compared by its whole Cookie
    // header, so anything that a cookie store added would break the match.
    API::Outgoing login;
    login.url = API::url(u"webapi/auth/login"_s);
    login.method = "POST";
    login.body = R"({"username":"demo","password":"demo-pass"})";
    login.hasBody = true;
    login.setHeader("Content-Type", "application/json");
    run(API::exchange(login));
    run(API::exchange(echoRequest(session().cookie)));
    // The Set-Cookie of the login must not ride along on later requests.
    EXPECT_EQ(
        standin().last(u"webapi/echo"_s).header("Cookie"), "qv_web_session=" + session().cookie.toUtf8());
}

// Start-up holds the service's requests until the first page has painted: one made meanwhile waits
// and then goes out whole; once released, requests go out at once.
TEST_F(SendPoint, RequestsMadeWhileHeldGoOutOnceReleased)
{
    signIn();
    standin().answer(u"webapi/echo"_s, 200, R"({"ok":true})", "application/json");
    API::holdRequests();
    bool answered = false;
    int status = 0;
    // Starts the exchange without waiting for it. run() would block here, as no reply can come
    // during the hold. The callback writes to locals by reference, so the test has to see the
    // answer before it returns.
    QCoro::connect(API::exchange(echoRequest(session().cookie)), &standin(), [&](const API::Reply &reply) {
        status = reply.status;
        answered = true;
    });
    // A request sent past the hold, after the held one, has its reply once the stand-in took it.
    QNetworkAccessManager past;
    // Sent with its own manager, so the hold does not apply to it. The pointer is declared after
    // the manager and so is destroyed first; the manager is the reply's parent, and the other
    // order would delete the reply twice.
    const std::unique_ptr<QNetworkReply> probe(past.get(QNetworkRequest(API::url(u"webapi/probe"_s))));
    ASSERT_TRUE(waitUntil([&] { return probe->isFinished(); }));
    EXPECT_EQ(standin().count(u"webapi/probe"_s), 1);
    EXPECT_EQ(standin().count(u"webapi/echo"_s), 0);
    EXPECT_FALSE(answered);
    API::releaseRequests();
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(standin().count(u"webapi/echo"_s), 1);
    // A request made after the release needs no second release: it is answered directly and brings
    // the count to 2.
    EXPECT_EQ(run(API::exchange(echoRequest(session().cookie))).status, 200);
    EXPECT_EQ(standin().count(u"webapi/echo"_s), 2);
}

} // namespace
