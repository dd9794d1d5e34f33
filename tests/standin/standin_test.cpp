#include <QCryptographicHash>
#include <QFileInfo>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <functional>

#include "standin/standin.h"

using namespace Qt::StringLiterals;

namespace standin_test {

namespace {

constexpr int deadline = 2000;
using Headers = QList<std::pair<QByteArray, QByteArray>>;

// What a test sees of one reply. The body has already been read out of the reply, while headers
// are still looked up in it, so header() needs a non-null reply and a living fixture.
struct Answer
{
    int status = 0; // 0: no HTTP reply at all
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QNetworkReply *reply = nullptr; // only for header lookups, deleted with the fixture

    QByteArray header(const QByteArray &name) const { return reply->rawHeader(name); }
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Gives the digest as lower-case hex, the spelling the conditional page requests below depend on.
QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

class StandinTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(m_standin.start(), 0); }

    Standin &standin() { return m_standin; }

    // Sends without waiting, so a test can act while the request is still open. The path comes
    // without a leading slash, because one is added here.
    QNetworkReply *start(const QByteArray &method, const QString &path, const Headers &headers = {},
        const QByteArray &body = {})
    {
        // StrictMode makes QUrl reject a malformed path instead of quietly repairing it, so
        // escapes in a test's path are sent as meant.
        QNetworkRequest request(QUrl(m_standin.base().toString() + u'/' + path, QUrl::StrictMode));
        // The client sets its cookie by hand and never keeps one; so do we.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply *reply = m_nam.sendCustomRequest(request, method, body);
        // The network manager owns the reply from here on. That keeps the pointer in Answer valid
        // until the fixture is destroyed.
        reply->setParent(&m_nam);
        return reply;
    }

    // Waits for a reply from start() and reads it out. Call it once per reply, because readAll()
    // empties the body.
    static Answer finish(QNetworkReply *reply)
    {
        // A held reply may have finished during an earlier wait. Its signal would not come again,
        // and the loop would then run until the timer.
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
            loop.exec();
        }
        EXPECT_TRUE(reply->isFinished()) << "no reply within the deadline";
        // Aborting ends the late reply, so reading it below is well defined; error() then reports
        // a cancelled operation.
        if (!reply->isFinished())
            reply->abort();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error(),
            reply->readAll(), reply};
    }

    Answer send(const QByteArray &method, const QString &path, const Headers &headers = {},
        const QByteArray &body = {})
    {
        return finish(start(method, path, headers, body));
    }

    Headers signedIn(const QString &user = u"demo"_s)
    {
        return {{"Cookie", "qv_web_session=" + m_standin.sessionFor(user).toLatin1()}};
    }

    Answer getPage(const QString &path) { return send("GET", path, signedIn()); }

private:
    Standin m_standin;
    QNetworkAccessManager m_nam;
};

// ---- sign-in ---------------------------------------------------------------

struct LoginCase
{
    const char *name;
    QByteArray body;
    int status;
    // Compared only when the status is not 200; role is compared only when it is.
    QString error; // for refusals
    QString role; // for a success
};

class Login : public StandinTest, public testing::WithParamInterface<LoginCase>
{
};

TEST_P(Login, AnswersCredentials)
{
    const auto &row = GetParam();
    const Answer answer
        = send("POST", u"webapi/auth/login"_s, {{"Content-Type", "application/json"}}, row.body);
    // Fatal, because the checks below choose between refusal and success by the row's status.
    ASSERT_EQ(answer.status, row.status);
    const QByteArray setCookie = answer.header("Set-Cookie");
    if (row.status != 200) {
        EXPECT_EQ(answer.json().value(u"error"_s).toString(), row.error);
        // A refused sign-in must not hand out a cookie, or the client would carry a session it
        // never earned.
        EXPECT_TRUE(setCookie.isEmpty());
        return;
    }
    EXPECT_EQ(answer.json().value(u"role"_s).toString(), row.role);
    EXPECT_TRUE(answer.json().value(u"ok"_s).toBool());
    ASSERT_TRUE(setCookie.startsWith("qv_web_session="));
    ASSERT_TRUE(setCookie.endsWith("; Path=/; HttpOnly; SameSite=Lax")) << setCookie.constData();
    // The cookie it hands out is a live session.
    const QByteArray cookie = setCookie.left(setCookie.indexOf(';'));
    // Only the part before the first semicolon goes back, as a browser would send it:
    // "qv_web_session=abc; Path=/; HttpOnly" becomes "qv_web_session=abc".
    const Answer me = send("GET", u"webapi/me"_s, {{"Cookie", cookie}});
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.json().value(u"role"_s).toString(), row.role);
}

// A wrong password and an unknown user give the same 401 text, so the answer doesn't tell which
// was wrong. Input of the wrong shape gives 400 instead: cut-off JSON, an array, or the number 12
// as password.
INSTANTIATE_TEST_SUITE_P(Rows, Login,
    testing::Values(LoginCase {"owner", R"({"username":"demo","password":"demo-pass"})", 200, {}, u"owner"_s},
        LoginCase {"member", R"({"username":"member","password":"member-pass"})", 200, {}, u"user"_s},
        LoginCase {"wrong_password", R"({"username":"demo","password":"demo"})", 401,
            u"Wrong user name or password"_s, {}},
        LoginCase {"unknown_user", R"({"username":"nobody","password":"demo-pass"})", 401,
            u"Wrong user name or password"_s, {}},
        LoginCase {"broken_json", R"({"username":"demo",)", 400, u"bad request"_s, {}},
        LoginCase {"not_an_object", R"(["demo","demo-pass"])", 400, u"bad request"_s, {}},
        LoginCase {"password_not_text", R"({"username":"demo","password":12})", 400, u"bad request"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(StandinTest, SignInTokenWorksOnce)
{
    // The same bytes are posted twice below, so only the token's use can explain the different
    // answers.
    const QByteArray body = R"({"token":")" + standin().mintToken(u"member"_s).toLatin1() + R"("})";
    const Answer first = send("POST", u"webapi/auth/session"_s, {}, body);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.json().value(u"user"_s).toString(), u"member"_s);
    EXPECT_TRUE(first.header("Set-Cookie").startsWith("qv_web_session="));

    const Answer again = send("POST", u"webapi/auth/session"_s, {}, body);
    EXPECT_EQ(again.status, 401);
    EXPECT_EQ(again.json().value(u"error"_s).toString(), u"This sign-in link is no longer valid"_s);
    // The second try fails without a cookie, so a used link cannot renew a session either.
    EXPECT_TRUE(again.header("Set-Cookie").isEmpty());
}

// ---- the session check -----------------------------------------------------

struct SessionCase
{
    const char *name;
    std::function<QByteArray(Standin &)> cookieHeader;
    int status;
};

class SessionCheck : public StandinTest, public testing::WithParamInterface<SessionCase>
{
};

TEST_P(SessionCheck, GuardsEveryPage)
{
    const QByteArray cookie = GetParam().cookieHeader(standin());
    // An empty value means the header is left out altogether, which is a different request from
    // one with an empty Cookie header.
    const Answer answer
        = send("GET", u"webapi/tasks"_s, cookie.isEmpty() ? Headers {} : Headers {{"Cookie", cookie}});
    ASSERT_EQ(answer.status, GetParam().status);
    if (answer.status == 401) {
        // The whole object is compared, so an added or renamed field fails here too.
        EXPECT_EQ(answer.json(),
            QJsonObject({{u"error"_s, u"unauthorized"_s}, {u"detail"_s, u"Sign in again."_s}}));
    }
}

// The only accepted row hides the session between two other cookies, so the header has to be split
// into pairs. The last row carries a live session value under a longer name, so a prefix match on
// the name would wrongly answer 200.
INSTANTIATE_TEST_SUITE_P(Rows, SessionCheck,
    testing::Values(SessionCase {"no_cookie", [](Standin &) { return QByteArray(); }, 401},
        SessionCase {"unknown_cookie", [](Standin &) { return QByteArray("qv_web_session=0123abcd"); }, 401},
        SessionCase {"expired",
            [](Standin &s) {
                const QString cookie = s.sessionFor(u"demo"_s);
                // expire() takes the bare session value, without the cookie name in front.
                s.expire(cookie);
                return "qv_web_session=" + cookie.toLatin1();
            },
            401},
        SessionCase {"among_other_cookies",
            [](Standin &s) {
                return "theme=dark; qv_web_session=" + s.sessionFor(u"demo"_s).toLatin1() + "; x=1";
            },
            200},
        // A cookie whose name only begins with ours is someone else's.
        SessionCase {"longer_name",
            [](Standin &s) { return "qv_web_session_old=" + s.sessionFor(u"demo"_s).toLatin1(); }, 401}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(StandinTest, SignOutEndsTheSession)
{
    // The same header goes out before and after signing out. The client doesn't drop it by itself,
    // so the 401 shows that the server ended the session.
    const Headers session = signedIn();
    ASSERT_EQ(send("POST", u"webapi/auth/logout"_s, session).status, 200);
    EXPECT_EQ(send("GET", u"webapi/me"_s, session).status, 401);
}

// ---- what a run leaves for the next ----------------------------------------

QByteArray cookieOf(const QString &session)
{
    return "qv_web_session=" + session.toLatin1();
}

// The token is pasted in unescaped, so it must not contain a quote or a backslash.
QByteArray tokenBody(const QString &token)
{
    return R"({"token":")" + token.toLatin1() + R"("})";
}

// The demo's stand-in restarts with every launch: a session and a printed link of one run still
// count in the next, and what was used up or ended stays so.
TEST_F(StandinTest, KeptSessionsAndLinksOutliveARestart)
{
    QTemporaryDir home;
    // The directories between the temporary one and the file don't exist yet, so keepIn() has to
    // cope with a missing path.
    const QString file = home.filePath(u"cache/hollowquay-standin/state.json"_s);
    QString live, ended, link, usedLink;
    {
        // Never started: accounts, sessions and tokens work without a listening server.
        Standin earlier;
        ASSERT_TRUE(earlier.accounts().keepIn(file));
        live = earlier.sessionFor(u"demo"_s);
        ended = earlier.sessionFor(u"member"_s);
        earlier.expire(ended);
        link = earlier.mintToken(u"member"_s);
        usedLink = earlier.mintToken(u"demo"_s);
        // takeToken() returns the token's user and uses the token up. The link in the other
        // variable stays unused for the next run.
        ASSERT_EQ(earlier.accounts().takeToken(usedLink), u"demo"_s);
    }
    // Nobody but the user: no bits for the group or others.
    const auto bits = [](const QString &path) { return int(QFileInfo(path).permissions() & 0x0777); };
    EXPECT_EQ(bits(file), int(QFile::ReadUser | QFile::WriteUser));
    EXPECT_EQ(bits(QFileInfo(file).absolutePath()), int(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));

    ASSERT_TRUE(standin().accounts().keepIn(file));
    EXPECT_EQ(send("GET", u"webapi/me"_s, {{"Cookie", cookieOf(live)}}).status, 200);
    EXPECT_EQ(send("GET", u"webapi/me"_s, {{"Cookie", cookieOf(ended)}}).status, 401);
    EXPECT_EQ(send("POST", u"webapi/auth/session"_s, {}, tokenBody(usedLink)).status, 401);
    const Answer signedIn = send("POST", u"webapi/auth/session"_s, {}, tokenBody(link));
    EXPECT_EQ(signedIn.status, 200);
    EXPECT_EQ(signedIn.json().value(u"user"_s).toString(), u"member"_s);
    ASSERT_EQ(send("POST", u"webapi/auth/logout"_s, {{"Cookie", cookieOf(live)}}).status, 200);

    Standin later;
    ASSERT_TRUE(later.accounts().keepIn(file));
    EXPECT_FALSE(later.accounts().isLive(live)) << "signed out in the run before";
    EXPECT_TRUE(later.accounts().takeToken(link).isEmpty()) << "used in the run before";
}

// Damaged state must neither make keepIn() fail nor bring a session to life, and the next change
// must leave a file that can be read again.
TEST_F(StandinTest, ATornStateFileIsAFreshStart)
{
    QTemporaryDir home;
    const QString file = home.filePath(u"state.json"_s);
    // The first text is JSON cut off in the middle. The last one parses, but its session "abc"
    // belongs to "nobody", a user the sign-in table treats as unknown, so it must not count as
    // live.
    for (const QByteArray &torn :
        {QByteArray(R"({"sessions":{"abc":"demo")"), QByteArray("\x00\xff not json"),
            QByteArray(R"({"sessions":{"abc":"nobody","":"demo"},"tokens":[1,2]})")}) {
        QFile write(file);
        ASSERT_TRUE(write.open(QIODevice::WriteOnly | QIODevice::Truncate));
        write.write(torn);
        write.close();
        Standin fresh;
        ASSERT_TRUE(fresh.accounts().keepIn(file)) << torn.constData();
        EXPECT_FALSE(fresh.accounts().isLive(u"abc"_s)) << torn.constData();
        const QString session = fresh.sessionFor(u"demo"_s);
        Standin next;
        ASSERT_TRUE(next.accounts().keepIn(file));
        EXPECT_TRUE(next.accounts().isLive(session)) << "rewritten whole after " << torn.constData();
    }
}

// ---- pages -----------------------------------------------------------------

struct ConditionalCase
{
    const char *name;
    // Gets the page so that a row can derive its digest from exactly the bytes being served.
    std::function<QByteArray(const QByteArray &page)> have; // empty: header not sent
    int status;
};

class Conditional : public StandinTest, public testing::WithParamInterface<ConditionalCase>
{
};

TEST_P(Conditional, AnswersByDigest)
{
    const QByteArray page = R"({"tasks":[]})";
    standin().setPage(u"webapi/tasks"_s, page);
    // Set for every row, so the same header can be checked with and without a body.
    standin().setRefreshing(u"webapi/tasks"_s, "soon");
    Headers headers = signedIn();
    if (const QByteArray have = GetParam().have(page); !have.isEmpty())
        headers.append({"X-QV-Have", have});

    const Answer answer = send("GET", u"webapi/tasks"_s, headers);
    ASSERT_EQ(answer.status, GetParam().status);
    // A 304 carries no body; the client is expected to use its own copy.
    EXPECT_EQ(answer.body, answer.status == 304 ? QByteArray() : page);
    EXPECT_EQ(answer.header("X-QV-Refreshing"), "soon"); // announced on 200 and 304 alike
    if (answer.status == 200) {
        EXPECT_EQ(answer.header("Content-Type"), "application/json");
    }
}

// Only an exact match saves the transfer. The digest of "{}" stands for an outdated copy, and the
// right digest in upper case counts as different, so both get the full page with 200.
INSTANTIATE_TEST_SUITE_P(Rows, Conditional,
    testing::Values(ConditionalCase {"no_copy", [](const QByteArray &) { return QByteArray(); }, 200},
        ConditionalCase {"same_copy", [](const QByteArray &page) { return digestOf(page); }, 304},
        ConditionalCase {"older_copy", [](const QByteArray &) { return digestOf("{}"); }, 200},
        ConditionalCase {
            "upper_case_digest", [](const QByteArray &page) { return digestOf(page).toUpper(); }, 200}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(StandinTest, UnknownPathIsNotFound)
{
    // getPage() is signed in, so the request passes the session check and the 404 is about the
    // path itself.
    const Answer answer = getPage(u"webapi/nothing-here"_s);
    EXPECT_EQ(answer.status, 404);
    EXPECT_EQ(answer.json(), QJsonObject({{u"error"_s, u"not_found"_s}, {u"detail"_s, u"No such page"_s}}));
}

// An escaped "/" stays inside its segment; other escapes name the same path as their letters.
TEST_F(StandinTest, PathsCompareByMeaning)
{
    // The first page has two segments after "webapi", the second being the single name "a/b".
    // Asking for a/b as two segments must therefore miss it.
    standin().setPage(u"webapi/notes/a%2Fb"_s, "[1]");
    standin().setPage(u"webapi/notes/שלום עולם"_s, "[2]");
    EXPECT_EQ(getPage(u"webapi/notes/a%2Fb"_s).body, "[1]");
    EXPECT_EQ(getPage(u"webapi/notes/a/b"_s).status, 404);
    // The escapes are the UTF-8 bytes of the letters used in setPage(), with %20 for the space.
    // The query plays no part in finding the page.
    EXPECT_EQ(getPage(u"webapi/notes/%D7%A9%D7%9C%D7%95%D7%9D%20%D7%A2%D7%95%D7%9C%D7%9D?x=1"_s).body, "[2]");
    // count() reads paths the same way: a leading slash, plain letters and another query still
    // find the one request made above.
    EXPECT_EQ(standin().count(u"/webapi/notes/שלום עולם?y=2"_s), 1);
}

TEST_F(StandinTest, DownloadCarriesItsName)
{
    // The length is given because the data holds a zero byte: 8 characters of text, the zero and
    // one more byte make 10. Without it the array would end after 8.
    const QByteArray bytes("%PDF-1.4\0\xff", 10);
    // The extended file name form: charset, two quotes, then percent-escaped UTF-8. %C3%A9 is "é",
    // so the name reads "résumé.pdf".
    const QByteArray disposition = "attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf";
    standin().setDownload(u"webapi/files/cv.pdf"_s, bytes, disposition);
    const Answer answer = getPage(u"webapi/files/cv.pdf"_s);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, bytes);
    EXPECT_EQ(answer.header("Content-Disposition"), disposition);
    // A download sits behind the session check just like a page.
    EXPECT_EQ(send("GET", u"webapi/files/cv.pdf"_s).status, 401);
}

TEST_F(StandinTest, EchoShowsWhatWasSent)
{
    // The spy must exist before the request, since it records only signals emitted after its
    // creation.
    QSignalSpy seen(&standin(), &Standin::requestSeen);
    const QByteArray body("--qvp-1\r\nContent-Type: image/png\r\n\r\n\x89PNG\0\x01\r\n--qvp-1--\r\n", 52);
    Headers headers = signedIn();
    headers.emplaceBack("Content-Type", "multipart/form-data; boundary=qvp-1");
    headers.emplaceBack("X-Trace", "7");
    const Answer answer = send("PUT", u"webapi/echo?since=5&tasks=a%20b"_s, headers, body);
    ASSERT_EQ(answer.status, 200);
    const QJsonObject echo = answer.json();
    EXPECT_EQ(echo.value(u"method"_s).toString(), u"PUT"_s);
    EXPECT_EQ(echo.value(u"path"_s).toString(), u"webapi/echo"_s);
    // The query comes back raw, with %20 still escaped, and the path comes back without it.
    EXPECT_EQ(echo.value(u"query"_s).toString(), u"since=5&tasks=a%20b"_s);
    const QJsonObject sentHeaders = echo.value(u"headers"_s).toObject();
    // The echo lists header names in lower case, whatever case they were sent in. The lookup on
    // the recorded request further down ignores case.
    EXPECT_EQ(sentHeaders.value(u"x-trace"_s).toString(), u"7"_s);
    EXPECT_EQ(sentHeaders.value(u"content-type"_s).toString(), u"multipart/form-data; boundary=qvp-1"_s);
    EXPECT_EQ(sentHeaders.value(u"content-length"_s).toString(), QString::number(body.size()));
    // Only the readable start is compared, because binary bytes can't be relied on to survive as
    // JSON text.
    EXPECT_TRUE(echo.value(u"body"_s).toString().startsWith(u"--qvp-1\r\n"_s));
    // The exact bytes, binary ones included, stay with the stand-in.
    EXPECT_EQ(standin().last(u"webapi/echo"_s).body, body);
    EXPECT_EQ(standin().last(u"webapi/echo"_s).header("x-TRACE"), "7");
    EXPECT_EQ(seen.count(), 1);
}

// ---- scripting -------------------------------------------------------------

TEST_F(StandinTest, ScriptedRepliesComeInOrderThenThePage)
{
    // Scripts for one path queue up, and the last argument says how many requests each one
    // answers. Here 1 + 1 + 2 = 4 requests are scripted, and the fifth gets the page.
    standin().setPage(u"webapi/tasks"_s, R"({"tasks":[]})");
    standin().answer(u"webapi/tasks"_s, 502, R"({"error":"edge"})", "application/json", 1);
    standin().drop(u"webapi/tasks"_s, 1);
    standin().answer(u"webapi/tasks"_s, 500, "<html>oops</html>", "text/html", 2);

    EXPECT_EQ(getPage(u"webapi/tasks"_s).status, 502);
    // A dropped request is closed without an answer, which the client sees as an error rather than
    // a status.
    EXPECT_EQ(getPage(u"webapi/tasks"_s).error, QNetworkReply::RemoteHostClosedError);
    const Answer html = getPage(u"webapi/tasks"_s);
    EXPECT_EQ(html.status, 500);
    EXPECT_EQ(html.header("Content-Type"), "text/html");
    EXPECT_EQ(getPage(u"webapi/tasks"_s).status, 500);
    EXPECT_EQ(getPage(u"webapi/tasks"_s).body, standin().page(u"webapi/tasks"_s));
    // One request each: the dropped one was not sent again behind our back.
    EXPECT_EQ(standin().count(u"webapi/tasks"_s), 5);
}

TEST_F(StandinTest, ScriptWithoutCountLastsUntilCleared)
{
    // No count is given, so the reply repeats; two requests show that it isn't used up by the
    // first.
    standin().answer(u"webapi/tasks"_s, 401, R"({"error":"unauthorized"})");
    EXPECT_EQ(getPage(u"webapi/tasks"_s).status, 401);
    EXPECT_EQ(getPage(u"webapi/tasks"_s).status, 401);
    standin().clearScripts();
    EXPECT_EQ(getPage(u"webapi/tasks"_s).status, 200);
}

// Statuses an edge proxy sends that a stock responder cannot name.
class EdgeStatus : public StandinTest, public testing::WithParamInterface<int>
{
};

// One scripted reply, then a normal one: the odd status must arrive unchanged and must not spoil
// the request after it.
TEST_P(EdgeStatus, ReachesTheClient)
{
    standin().answer(u"webapi/tasks"_s, GetParam(), "{}", "application/json", 1);
    EXPECT_EQ(getPage(u"webapi/tasks"_s).status, GetParam());
    EXPECT_EQ(getPage(u"webapi/tasks"_s).status, 200);
}

// Test names may hold only letters, digits and underscores, so 520 becomes "status_520".
INSTANTIATE_TEST_SUITE_P(Rows, EdgeStatus, testing::Values(502, 520, 524, 599),
    [](const auto &row) { return "status_" + std::to_string(row.param); });

TEST_F(StandinTest, ExtraHeadersJoinEveryReplyOfThePath)
{
    // The header belongs to the path, not to a reply: it must appear on the scripted 503 and on
    // the page that follows, but not on another path.
    standin().addHeader(u"webapi/tasks"_s, "X-QV-Refreshing", "12");
    standin().answer(u"webapi/tasks"_s, 503, "{}", "application/json", 1);
    EXPECT_EQ(getPage(u"webapi/tasks"_s).header("X-QV-Refreshing"), "12");
    EXPECT_EQ(getPage(u"webapi/tasks"_s).header("X-QV-Refreshing"), "12");
    EXPECT_TRUE(getPage(u"webapi/board"_s).header("X-QV-Refreshing").isEmpty());
}

TEST_F(StandinTest, HeldReplyDoesNotHoldOthers)
{
    // 24 * 3600 * 1000 is 86,400,000 ms, which fits an int and is far beyond the deadline, so the
    // reply can't fall due by itself during the test.
    standin().delay(u"webapi/tasks"_s, 24 * 3600 * 1000, 1); // held until released
    QNetworkReply *held = start("GET", u"webapi/tasks"_s, signedIn());
    // A request counts once it has arrived, even while its reply is held. Waiting for that makes
    // sure the hold is in place before the second request goes out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(u"webapi/tasks"_s) == 1; }, deadline));
    const Answer other = getPage(u"webapi/board"_s);
    EXPECT_EQ(other.status, 200);
    EXPECT_FALSE(held->isFinished());
    // The held one is answered when it is let go, not before.
    QCoreApplication::processEvents();
    EXPECT_FALSE(held->isFinished());
    // Lets the reply go without waiting for its delay; finish() then collects it like any other.
    standin().releaseHeld();
    EXPECT_EQ(finish(held).status, 200);
}

TEST_F(StandinTest, ClientLeavingDuringAHoldHarmsNothing)
{
    standin().delay(u"webapi/tasks"_s, 600000, 1);
    QNetworkReply *held = start("GET", u"webapi/tasks"_s, signedIn());
    // The one hold must be taken by this request before it is aborted. Otherwise the last request
    // of the test could be held in its place and time out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(u"webapi/tasks"_s) == 1; }, deadline));
    held->abort();
    // The held reply falls due on a vanished connection at the next turn, before the next request
    // is read.
    standin().releaseHeld();
    EXPECT_EQ(getPage(u"webapi/tasks"_s).status, 200);
}

// ---- robustness ------------------------------------------------------------

TEST_F(StandinTest, OversizedBodyIsRefusedAndServiceGoesOn)
{
    // The limit is 65,536 bytes and the body below is 3,145,728, or 48 times as much, so it can't
    // pass by a narrow margin.
    standin().setBodyLimit(64 * 1024);
    Headers headers = signedIn();
    headers.emplaceBack("Content-Type", "application/octet-stream");
    const Answer big = send("POST", u"webapi/echo"_s, headers, QByteArray(3 * 1024 * 1024, 'x'));
    // Both outcomes count: the client may read the 413, or find the connection closed while it is
    // still sending.
    EXPECT_TRUE(big.status == 413 || big.error != QNetworkReply::NoError) << big.status;
    EXPECT_EQ(standin().count(u"webapi/echo"_s), 0); // never handed over whole
    EXPECT_EQ(getPage(u"webapi/tasks"_s).status, 200);
}

TEST_F(StandinTest, GarbageOnTheWireClosesOnlyThatConnection)
{
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, standin().port());
    // Connecting is asynchronous. Without this wait, the check for the unconnected state below
    // could pass before the connection was ever made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return raw.state() == QAbstractSocket::ConnectedState; }, deadline));
    raw.write("\x16\x03\x01 not http at all\r\n\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return raw.state() == QAbstractSocket::UnconnectedState; }, deadline));
    // Goes over a connection of its own, so it shows that the listener survived.
    EXPECT_EQ(getPage(u"webapi/tasks"_s).status, 200);
}

// ---- routes of route files -------------------------------------------------

struct RouteCase
{
    const char *name;
    QString path;
    bool signedIn;
    int status;
    QString answeredBy; // the "by" of the answer; empty when no route answered
};

class Routes : public StandinTest, public testing::WithParamInterface<RouteCase>
{
protected:
    // Registers routes that overlap on purpose, each answering with its own name, so the "by"
    // field tells which one was picked.
    void SetUp() override
    {
        StandinTest::SetUp();
        // The name is captured by value because the handler runs long after by() has returned.
        const auto by = [](QString name) {
            return [name](const Standin::Seen &seen) {
                return standin::Reply::json(200,
                    {{u"by"_s, name}, {u"path"_s, seen.path}, {u"user"_s, seen.user},
                        {u"since"_s, seen.queryItem(u"since"_s)}});
            };
        };
        standin().route(u"webapi/things"_s, by(u"list"_s));
        standin().route(u"webapi/things/*"_s, by(u"thing"_s));
        standin().route(u"webapi/things/special"_s, by(u"special"_s));
        standin().route(u"webapi/things/a/*"_s, by(u"under_a"_s));
        // Only this route is open without a session; the others keep the default access.
        standin().route(u"webapi/open/*"_s, by(u"open"_s), Standin::Access::Anyone);
        standin().setPage(u"webapi/things/pinned"_s, R"({"by":"page"})");
    }
};

TEST_P(Routes, PathPicksTheRoute)
{
    const auto &row = GetParam();
    const Answer answer = send("GET", row.path, row.signedIn ? signedIn() : Headers {});
    EXPECT_EQ(answer.status, row.status);
    // Rows without a name check the status alone, since no route answered them.
    if (!row.answeredBy.isEmpty()) {
        EXPECT_EQ(answer.json().value(u"by"_s).toString(), row.answeredBy);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Routes,
    testing::Values(RouteCase {"exact", u"webapi/things"_s, true, 200, u"list"_s},
        RouteCase {"wildcard", u"webapi/things/42"_s, true, 200, u"thing"_s},
        RouteCase {"exact_beats_wildcard", u"webapi/things/special"_s, true, 200, u"special"_s},
        RouteCase {"longer_wildcard_wins", u"webapi/things/a/b"_s, true, 200, u"under_a"_s},
        RouteCase {"escaped_slash_stays_one_segment", u"webapi/things/a%2Fb"_s, true, 200, u"thing"_s},
        RouteCase {"page_pins_a_path", u"webapi/things/pinned"_s, true, 200, u"page"_s},
        RouteCase {"wildcard_needs_a_rest", u"webapi/things/"_s, true, 404, {}},
        RouteCase {"signed_out", u"webapi/things/42"_s, false, 401, {}},
        RouteCase {"open_to_anyone", u"webapi/open/x"_s, false, 200, u"open"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Uses the routes of the fixture but runs once without a parameter, so GetParam() must not be
// called here.
TEST_F(Routes, RouteReadsQueryAndUser)
{
    const QJsonObject answer
        = send("GET", u"webapi/things/7?since=a%20b&x=1"_s, signedIn(u"member"_s)).json();
    EXPECT_EQ(answer.value(u"path"_s).toString(), u"webapi/things/7"_s);
    EXPECT_EQ(answer.value(u"user"_s).toString(), u"member"_s);
    // queryItem() decodes the value, so "a%20b" arrives as "a b", unlike the raw query in the echo
    // test.
    EXPECT_EQ(answer.value(u"since"_s).toString(), u"a b"_s);
}

// State for the test below, looked up by its type alone. It starts at 0 when first asked for.
struct Counter
{
    int hits = 0;
};

TEST_F(StandinTest, RouteFilesShareStateByType)
{
    standin().route(u"webapi/count"_s, [&s = standin()](const Standin::Seen &) {
        ++s.state<Counter>().hits;
        return standin::Reply::json(200, {});
    });
    send("GET", u"webapi/count"_s, signedIn());
    send("GET", u"webapi/count"_s, signedIn());
    EXPECT_EQ(standin().state<Counter>().hits, 2);
}

// ---- WebSocket -------------------------------------------------------------

class SocketTest : public StandinTest
{
protected:
    QUrl socketUrl(const QString &pathAndQuery)
    {
        // The path is added after arg() has run, so an escape such as %20 in it can't be taken for
        // a place marker.
        return QUrl(u"ws://127.0.0.1:%1/"_s.arg(standin().port()) + pathAndQuery, QUrl::StrictMode);
    }

    // Opens and waits until the socket is open or has failed; true when open.
    bool open(QWebSocket &socket, const QString &pathAndQuery, const QByteArray &cookieHeader)
    {
        QNetworkRequest request(socketUrl(pathAndQuery));
        if (!cookieHeader.isEmpty())
            request.setRawHeader("Cookie", cookieHeader);
        // A new socket is also in the unconnected state, so the state alone can't tell "not yet
        // tried" from "refused". The disconnected signal marks the failure.
        bool failed = false;
        QObject::connect(&socket, &QWebSocket::disconnected, &socket, [&failed] { failed = true; });
        socket.open(request);
        const bool settled = QTest::qWaitFor(
            [&] { return failed || socket.state() == QAbstractSocket::ConnectedState; }, deadline);
        EXPECT_TRUE(settled) << "socket neither opened nor failed";
        // The handler refers to a local variable. If it stayed connected, a later disconnect would
        // write to it after this function had returned.
        QObject::disconnect(&socket, &QWebSocket::disconnected, &socket, nullptr);
        return socket.state() == QAbstractSocket::ConnectedState;
    }
};

TEST_F(SocketTest, SignedInClientTalksBothWays)
{
    QWebSocket client;
    ASSERT_TRUE(
        open(client, u"webapi/ws?since=4"_s, "qv_web_session=" + standin().sessionFor(u"demo"_s).toLatin1()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().socketCount() == 1; }, deadline));
    EXPECT_EQ(standin().last(u"webapi/ws"_s).query, u"since=4"_s);

    // Connected before the broadcast, so the message can't arrive unheard.
    QStringList received;
    QObject::connect(&client, &QWebSocket::textMessageReceived, &client,
        [&received](const QString &text) { received.append(text); });
    standin().broadcast(u"hello"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received == QStringList {u"hello"_s}; }, deadline));

    client.sendTextMessage(u"ping"_s);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return standin().socketMessages() == QStringList {u"ping"_s}; }, deadline));

    // The server ends the connection here; the client only learns of it through the event loop,
    // hence the wait.
    standin().dropSockets();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }, deadline));
    EXPECT_EQ(standin().socketCount(), 0);
}

TEST_F(SocketTest, SocketRouteGetsTheUpgradeRequest)
{
    // Filled by the handler through a reference, so it must be declared before the route and stay
    // alive while clients may connect.
    Standin::Seen upgrade;
    standin().socketRoute(u"webapi/live"_s, [&upgrade](QWebSocket *socket, const Standin::Seen &seen) {
        upgrade = seen;
        socket->sendTextMessage(u"hello "_s + seen.user);
    });
    QWebSocket client;
    QStringList received;
    // The handler sends its greeting as soon as the socket opens, so the client has to listen
    // before open() is called.
    QObject::connect(&client, &QWebSocket::textMessageReceived, &client,
        [&received](const QString &text) { received.append(text); });
    const QString cookie = standin().sessionFor(u"member"_s);
    ASSERT_TRUE(open(client, u"webapi/live?chat=main%20room"_s, "a=b; qv_web_session=" + cookie.toLatin1()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, deadline));
    EXPECT_EQ(received, QStringList {u"hello member"_s});
    EXPECT_EQ(upgrade.path, u"webapi/live"_s);
    EXPECT_EQ(upgrade.queryItem(u"chat"_s), u"main room"_s);
    // The request keeps the bare session value, without the cookie name and without the other
    // cookie sent beside it.
    EXPECT_EQ(upgrade.cookie, cookie);
    // A socket taken by a route counts among the open sockets too.
    EXPECT_EQ(standin().socketCount(), 1);
}

TEST_F(SocketTest, ClientThatLeavesIsForgotten)
{
    QWebSocket client;
    ASSERT_TRUE(open(client, u"webapi/ws"_s, "qv_web_session=" + standin().sessionFor(u"demo"_s).toLatin1()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().socketCount() == 1; }, deadline));
    client.close();
    // Closing on the client side needs a handshake with the server, so the count drops only after
    // some turns of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return standin().socketCount() == 0; }, deadline));
    // There is nothing to compare: the check is that a broadcast with no sockets left returns
    // normally.
    standin().broadcast(u"to nobody"_s);
}

struct RefusalCase
{
    const char *name;
    QString path;
    std::function<QByteArray(Standin &)> cookieHeader;
    std::function<void(Standin &)> script;
};

class SocketRefusal : public SocketTest, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(SocketRefusal, NeverOpens)
{
    const auto &row = GetParam();
    // Calling an empty std::function throws, so rows without a script skip this step.
    if (row.script)
        row.script(standin());
    QWebSocket client;
    EXPECT_FALSE(open(client, row.path, row.cookieHeader(standin())));
    EXPECT_EQ(standin().socketCount(), 0);
    // A refused or dropped upgrade is still recorded as one request. This is checked before the
    // page request below, which for one row uses the same path and would raise the count.
    EXPECT_EQ(standin().count(row.path), 1);
    // The server is still there for the next client.
    EXPECT_EQ(getPage(u"webapi/tasks"_s).status, 200);
}

// Has the signature of the cookieHeader field, so rows can name it directly as well as call it
// from their own functions.
QByteArray liveCookie(Standin &standin)
{
    return "qv_web_session=" + standin.sessionFor(u"demo"_s).toLatin1();
}

// Without a live cookie the session check refuses the upgrade. The other rows have one and fail
// for another reason: an ordinary page path, a scripted 503, or a scripted drop.
INSTANTIATE_TEST_SUITE_P(Rows, SocketRefusal,
    testing::Values(RefusalCase {"no_cookie", u"webapi/ws"_s, [](Standin &) { return QByteArray(); }, {}},
        RefusalCase {"expired_cookie", u"webapi/ws"_s,
            [](Standin &s) {
                const QByteArray cookie = liveCookie(s);
                // Cuts the bare value out of the header: from "qv_web_session=abc" it takes "abc",
                // which is what expire() expects.
                s.expire(QString::fromLatin1(cookie.mid(cookie.indexOf('=') + 1)));
                return cookie;
            },
            {}},
        RefusalCase {"not_a_socket_path", u"webapi/tasks"_s, liveCookie, {}},
        RefusalCase {"scripted_failure", u"webapi/ws"_s, liveCookie,
            [](Standin &s) { s.answer(u"webapi/ws"_s, 503, "{}", "application/json", 1); }},
        RefusalCase {
            "scripted_drop", u"webapi/ws"_s, liveCookie, [](Standin &s) { s.drop(u"webapi/ws"_s, 1); }}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace standin_test
