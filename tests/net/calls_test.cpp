#include <QJsonDocument>
#include <QWebSocket>

#include <QCoroWebSocket>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace calls_test {

// In this file's namespace, not an anonymous one: API's coroutine templates hold it in their
// frames, and g++ warns of an anonymous type there once a unity batch includes this file.
struct Named
{
    QString name;
    static constexpr const char *decodeName = "Named";
    static Named decode(const Json &json)
    {
        // A lax field still minds the type: {"name":7} raises Decode::Error, which the first test
        // below relies on.
        Fields<Named> f(json);
        return {f.lax<QString>(u"name"_s)};
    }
};

namespace {

using Calls = StandinTest;

// A reply of the wrong shape reaches the caller as the decoding error it is, not wrapped by the
// worker thread that decoded it, so screens can say "unexpected shape" rather than "cannot reach".
TEST_F(Calls, ADecodedPostOfTheWrongShapeThrowsItsDecodingError)
{
    signIn();
    standin().answer(u"webapi/echo"_s, 200, R"({"name":7})", "application/json", 1);
    EXPECT_THROW(run(API::postAs<Named>(u"webapi/echo"_s, {})), Decode::Error);
    standin().answer(u"webapi/echo"_s, 200, R"({"name":"Ada"})", "application/json", 1);
    EXPECT_EQ(run(API::postAs<Named>(u"webapi/echo"_s, {}))->name, u"Ada"_s);
}

TEST_F(Calls, WritesNeedASessionAndSendNothingWithout)
{
    EXPECT_THROW(run(API::post(u"webapi/echo"_s, {})), API::Unauthorized);
    EXPECT_THROW(run(API::remove(u"webapi/echo"_s)), API::Unauthorized);
    EXPECT_THROW(run(API::fetch(u"webapi/echo"_s)), API::Unauthorized);
    EXPECT_THROW(run(API::fetchNamed(u"webapi/echo"_s)), API::Unauthorized);
    // Opening a socket is a plain call, not a coroutine, so it throws at once and needs no run().
    EXPECT_THROW(API::socket(u"webapi/ws"_s), API::Unauthorized);
    // A count of zero shows that the session is checked before anything is sent, for reads as well
    // as writes.
    EXPECT_EQ(standin().count(u"webapi/echo"_s), 0);
}

TEST_F(Calls, PostSendsCompactJsonWithCookieAndAgent)
{
    signIn();
    // The Hebrew word checks that text beyond ASCII survives the trip to the service unchanged.
    const QJsonObject reply = run(API::post(u"webapi/echo"_s, {{u"text"_s, u"שלום"_s}, {u"n"_s, 2}}));
    EXPECT_EQ(reply.value(u"method"_s).toString(), u"POST"_s);
    const Standin::Seen seen = standin().last(u"webapi/echo"_s);
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.header("Cookie"), "qv_web_session=" + session().cookie.toUtf8());
    EXPECT_EQ(seen.header("User-Agent"), API::userAgent().toUtf8());
    EXPECT_EQ(QJsonDocument::fromJson(seen.body).object().value(u"text"_s).toString(), u"שלום"_s);
    // Qt's indented JSON puts line breaks between members, so a body without any shows the compact
    // form was used.
    EXPECT_FALSE(seen.body.contains('\n'));
}

TEST_F(Calls, MapRepliesForgiveOrRefuseUnreadableBodies)
{
    signIn();
    // The ordinary form forgives both an empty body and JSON that is not an object: 204 with
    // nothing and 200 with [1,2] each give an empty object.
    standin().answer(u"webapi/echo"_s, 204, "", "application/json", 1);
    EXPECT_TRUE(run(API::post(u"webapi/echo"_s, {})).isEmpty());
    standin().answer(u"webapi/echo"_s, 200, "[1,2]", "application/json", 1);
    EXPECT_TRUE(run(API::post(u"webapi/echo"_s, {})).isEmpty());

    // The delivery form captured its cookie already and must not count an empty body as a receipt.
    standin().answer(u"webapi/echo"_s, 200, "", "application/json", 1);
    EXPECT_THROW(run(API::post(u"webapi/echo"_s, {}, session().cookie, {})), Decode::Error);
    standin().answer(u"webapi/echo"_s, 200, "[1]", "application/json", 1);
    // An array is readable JSON and so counts as a receipt, although it yields an empty object;
    // the empty body above does not.
    EXPECT_TRUE(run(API::post(u"webapi/echo"_s, {}, session().cookie, {})).isEmpty());
}

TEST_F(Calls, DeliveryFormUsesTheGivenCookieEvenWhenSignedOut)
{
    // The service knows this session, but it is not placed in session(). The post succeeds on the
    // cookie passed in, where the ordinary form would throw Unauthorized.
    const QString cookie = standin().sessionFor(u"demo"_s);
    const QJsonObject reply = run(API::post(u"webapi/echo"_s, {}, cookie, {}));
    EXPECT_EQ(reply.value(u"method"_s).toString(), u"POST"_s);
}

TEST_F(Calls, RawSendsBodyAndTypeOnlyWhenGiven)
{
    signIn();
    // No body given means neither bytes nor a Content-Type go out; the PUT below gives an object
    // and gets both.
    run(API::raw(u"webapi/echo"_s, "PATCH", 5, std::nullopt));
    Standin::Seen seen = standin().last(u"webapi/echo"_s);
    EXPECT_EQ(seen.method, "PATCH");
    EXPECT_TRUE(seen.body.isEmpty());
    EXPECT_TRUE(seen.header("Content-Type").isEmpty());
    run(API::raw(u"webapi/echo"_s, "PUT", 5, QJsonObject {{u"a"_s, 1}}));
    seen = standin().last(u"webapi/echo"_s);
    EXPECT_EQ(seen.body, R"({"a":1})");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
}

TEST_F(Calls, RawTimesOutAfterItsOwnTimeout)
{
    signIn();
    // The reply comes after 1.5 s, past the scaled limit of 0.2 s but well within 20 s. Without
    // the scaling it would arrive in time and nothing would be thrown.
    standin().delay(u"webapi/echo"_s, 1500, 1);
    Clock::shared().setDeadlineScale(0.01); // its 20 s limit passes in 200 ms
    EXPECT_THROW(run(API::raw(u"webapi/echo"_s, "GET", 20, std::nullopt)), API::TransportError);
}

TEST_F(Calls, ProjectPageFallsBackOfflineOnlyForTheSameUser)
{
    signIn();
    standin().setPage(u"webapi/projects/7"_s, R"({"id":7})");
    EXPECT_EQ(run(API::fetch(u"webapi/projects/7"_s)), R"({"id":7})");

    // From here the connection drops, so the same bytes can come only from the copy kept by the
    // fetch above.
    standin().drop(u"webapi/projects/7"_s);
    EXPECT_EQ(run(API::fetch(u"webapi/projects/7"_s)), R"({"id":7})");

    // The copy belongs to the user who fetched it: another user on the same device gets the
    // transport error, not someone else's project.
    signIn(u"member"_s);
    EXPECT_THROW(run(API::fetch(u"webapi/projects/7"_s)), API::TransportError);

    // The task list is not a project page, so even the user who has just read it gets the error
    // when the connection drops.
    standin().setPage(u"webapi/tasks"_s, R"({"runs":[]})");
    signIn();
    run(API::fetch(u"webapi/tasks"_s));
    standin().drop(u"webapi/tasks"_s);
    EXPECT_THROW(run(API::fetch(u"webapi/tasks"_s)), API::TransportError);
}

TEST_F(Calls, ProjectPageFailureOfTheServiceNeverFallsBack)
{
    signIn();
    standin().setPage(u"webapi/projects/7"_s, R"({"id":7})");
    run(API::fetch(u"webapi/projects/7"_s));
    // A 500 is an answer, unlike a dropped connection. Falling back here would pass an old page
    // off as current and hide the failure.
    standin().answer(u"webapi/projects/7"_s, 500, R"({"detail":"down"})");
    EXPECT_THROW(run(API::fetch(u"webapi/projects/7"_s)), API::Failed);
}

struct NameCase
{
    const char *name;
    QByteArray disposition;
    QString expected;
};
class DownloadNames : public StandinTest, public testing::WithParamInterface<NameCase>
{
};

TEST_P(DownloadNames, ReadsContentDisposition)
{
    signIn();
    // The path ends in report.bin, which is the name expected whenever the header gives no usable
    // one.
    standin().setDownload(u"webapi/files/report.bin"_s, "bytes", GetParam().disposition);
    const API::Named named = run(API::fetchNamed(u"webapi/files/report.bin"_s));
    EXPECT_EQ(named.data, "bytes");
    EXPECT_EQ(named.fileName, GetParam().expected);
}

// An encoded name beats a quoted one even when it comes second, and it ends at the next semicolon,
// so size=3 is left out. In brokenEscape, %zz is not a hex pair, so the whole name is dropped for
// the one in the path. A quoted name that is never closed runs to the end of the header.
INSTANTIATE_TEST_SUITE_P(Rows, DownloadNames,
    testing::Values(NameCase {"none", "", u"report.bin"_s},
        NameCase {"quoted", R"(attachment; filename="a b.pdf")", u"a b.pdf"_s},
        NameCase {"encoded", "attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf", u"résumé.pdf"_s},
        NameCase {"encodedWinsOverQuoted",
            R"(attachment; filename="plain.pdf"; filename*=UTF-8''fancy%20one.pdf)", u"fancy one.pdf"_s},
        NameCase {"encodedAnyCase", "attachment; FILENAME*=utf-8''x.txt; size=3", u"x.txt"_s},
        NameCase {"brokenEscape", "attachment; filename*=UTF-8''bad%zz.pdf", u"report.bin"_s},
        NameCase {"quotedUnclosed", R"(attachment; filename="open.txt)", u"open.txt"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Calls, DownloadFailuresShowOnlyTheStatus)
{
    signIn();
    standin().answer(u"webapi/files/x"_s, 404, R"({"detail":"Gone fishing"})", "application/json", 1);
    try {
        run(API::fetchNamed(u"webapi/files/x"_s));
        FAIL() << "no failure";
    } catch (const API::Failed &failed) {
        // The reply's detail is left out for downloads; the text is built from the status alone.
        EXPECT_EQ(failed.text(), u"HTTP 404"_s);
    }
}

// A download started before a new sign-in must not end the new session when it gets its 401.
TEST_F(Calls, DownloadUnauthorizedForAnOlderCookieKeepsTheNewSession)
{
    signIn();
    standin().setDownload(u"webapi/files/slow"_s, "x", {});
    // One 401, held back for 300 ms by the next line, leaves time for the second sign-in to happen
    // first.
    standin().answer(u"webapi/files/slow"_s, 401, R"({"error":"unauthorized"})", "application/json", 1);
    standin().delay(u"webapi/files/slow"_s, 300, 1);
    bool unauthorized = false;
    // The flag comes in as a parameter because parameters are copied into the coroutine's frame,
    // while captures stay in the lambda object and die with it.
    auto download = [](bool *flag) -> QCoro::Task<> {
        try {
            co_await API::fetchNamed(u"webapi/files/slow"_s);
        } catch (const API::Unauthorized &) {
            *flag = true;
        }
    };
    auto pending = download(&unauthorized);
    // The request must have reached the service before the next sign-in; otherwise it could carry
    // the new cookie and the test would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(u"webapi/files/slow"_s) == 1; }, 5000));
    signIn(u"member"_s); // a new sign-in while the old download is still out
    ASSERT_TRUE(QTest::qWaitFor([&] { return unauthorized; }, 5000));
    // The caller still gets Unauthorized, but the session is left alone, because the refused
    // cookie is no longer the current one.
    EXPECT_EQ(session().expired, 0);
    EXPECT_FALSE(session().cookie.isEmpty());

    // The same 401 for the current cookie does end the session.
    standin().expire(session().cookie);
    // The scripted 401 is used up by now; this one comes from the expired cookie itself.
    EXPECT_THROW(run(API::fetchNamed(u"webapi/files/slow"_s)), API::Unauthorized);
    EXPECT_EQ(session().expired, 1);
}

TEST_F(Calls, SocketAddressFollowsTheBaseScheme)
{
    signIn();
    API::Socket socket = API::socket(u"webapi/ws?conversation_id=project:4&project_id=4"_s);
    EXPECT_EQ(socket.request.url().scheme(), u"ws"_s);
    EXPECT_EQ(socket.request.url().query(), u"conversation_id=project:4&project_id=4"_s);
    EXPECT_EQ(socket.request.rawHeader("Cookie"), "qv_web_session=" + session().cookie.toUtf8());
    // The limit is 8 MiB, or 8388608 bytes, for one incoming message.
    EXPECT_EQ(socket.socket->maxAllowedIncomingMessageSize(), quint64(8 * 1024 * 1024));
    EXPECT_TRUE(run(qCoro(socket.socket.get()).open(socket.request, socket.timeout)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return standin().socketCount() == 1; }, 5000));

    // No socket is opened on this address; just the request is read. https turns into wss, and the
    // base's own path stays in front: /base and webapi/ws?a=1 join as /base/webapi/ws?a=1.
    API::setBaseForTesting(QUrl(u"https://service.example/base"_s));
    EXPECT_EQ(API::socket(u"webapi/ws?a=1"_s).request.url().toString(),
        u"wss://service.example/base/webapi/ws?a=1"_s);
}

// A base address written with a closing slash once opened "//webapi/ws", which the service never
// upgrades: the chat stayed offline for good.
TEST_F(Calls, SocketOpensUnderABaseEndingInASlash)
{
    signIn();
    API::setBaseForTesting(QUrl(standin().base().toString() + u"/"_s));
    API::Socket socket = API::socket(u"webapi/ws"_s);
    // The base's closing slash and the one put before the path must merge into a single slash.
    EXPECT_EQ(socket.request.url().path(), u"/webapi/ws"_s);
    EXPECT_TRUE(run(qCoro(socket.socket.get()).open(socket.request, socket.timeout)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return standin().socketCount() == 1; }, patientMs));
}

TEST_F(Calls, LoginReadsTheCookieUserAndRole)
{
    const API::Login login = run(API::login(u"demo"_s, u"demo-pass"_s));
    EXPECT_FALSE(login.cookie.isEmpty());
    // The cookie is the bare value, with attributes such as Path cut off, since it is later sent
    // back inside a Cookie header.
    EXPECT_FALSE(login.cookie.contains(u';'));
    EXPECT_EQ(login.user, u"demo"_s);
    EXPECT_EQ(login.role, u"owner"_s);
    EXPECT_TRUE(standin().last(u"webapi/auth/login"_s).header("Cookie").isEmpty());

    // Signing in returns the cookie without storing it. The test puts it in the session by hand,
    // and the post that follows shows that the service accepts it.
    session().user = login.user;
    session().cookie = login.cookie;
    EXPECT_NO_THROW(run(API::post(u"webapi/echo"_s, {})));
}

struct LoginCase
{
    const char *name;
    int status;
    QByteArray body;
    QByteArray setCookie;
    int failedStatus; // 0: signs in
    QString text;
    QString user;
    QString role;
};
class LoginRows : public StandinTest, public testing::WithParamInterface<LoginCase>
{
};

TEST_P(LoginRows, HandlesTheReply)
{
    const LoginCase &row = GetParam();
    standin().answer(u"webapi/auth/login"_s, row.status, row.body, "application/json", 1);
    if (!row.setCookie.isEmpty())
        standin().addHeader(u"webapi/auth/login"_s, "Set-Cookie", row.setCookie);
    try {
        // The name sent is an unusual one, so that a row expecting it back shows the fallback for
        // a reply that names no user.
        const API::Login login = run(API::login(u"sent"_s, u"pw"_s));
        // Catches a sign-in that went through where the row expects a refusal. In the opposite
        // case the handler below compares a real status with 0 and fails.
        ASSERT_EQ(row.failedStatus, 0);
        EXPECT_EQ(login.cookie, u"abc"_s);
        EXPECT_EQ(login.user, row.user);
        EXPECT_EQ(login.role, row.role);
    } catch (const API::Failed &failed) {
        EXPECT_EQ(failed.status, row.failedStatus);
        EXPECT_EQ(failed.text(), row.text);
    }
}

// A sign-in needs status 200 and the session cookie; the body is optional. So 200 without the
// cookie fails with status 200, and 201 fails even with it. The cookie is also found behind
// another one in the same header, as in notJsonBody. A missing role becomes "user", and a refusal
// prefers the error text to the detail.
INSTANTIATE_TEST_SUITE_P(Rows, LoginRows,
    testing::Values(LoginCase {"cookieWithAttributes", 200, R"({"user":"u1","role":"owner"})",
                        "qv_web_session=abc; Path=/; HttpOnly", 0, {}, u"u1"_s, u"owner"_s},
        LoginCase {"noUserOrRole", 200, "{}", "qv_web_session=abc", 0, {}, u"sent"_s, u"user"_s},
        LoginCase {
            "notJsonBody", 200, "ok", "other=1; Path=/, qv_web_session=abc", 0, {}, u"sent"_s, u"user"_s},
        LoginCase {"noCookie", 200, "{}", "", 200, u"no session cookie in the reply"_s, {}, {}},
        LoginCase {"created", 201, "{}", "qv_web_session=abc", 201, u"HTTP 201"_s, {}, {}},
        LoginCase {"refusedUsesError", 403, R"({"error":"Wrong password","detail":"long words"})", "", 403,
            u"Wrong password"_s, {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Calls, TokenExchangeGivesTheCookie)
{
    const QString token = standin().mintToken(u"demo"_s);
    const QString cookie = run(API::exchangeToken(token));
    EXPECT_FALSE(cookie.isEmpty());
    try {
        run(API::exchangeToken(token)); // single use
        FAIL() << "accepted twice";
    } catch (const API::Failed &failed) {
        // The second use is refused by the service with 401 and reaches the caller as API::Failed
        // with a sentence of its own, not as "HTTP 401".
        EXPECT_EQ(failed.status, 401);
        EXPECT_EQ(failed.text(), u"This sign-in link is no longer valid"_s);
    }
}

} // namespace

} // namespace calls_test
