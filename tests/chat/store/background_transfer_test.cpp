#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <ostream>
#include <optional>

#include "chat/store/chat_background_transfer.h"
#include "chat/store/upload_meter.h"
#include "core/clock.h"
#include "net/api.h"
#include "net/edge_down.h"
#include "support/clock_watch.h"
#include "support/files.h"
#include "support/printers.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace background_transfer_test_file {

namespace {

using State = ChatBackgroundTransfer::State;

const QString path = u"webapi/courier-test"_s;
// A stand-in delay no test waits out: the replies it holds go when the test releases them, so a
// slow machine never sees an answer before the copies a test counts.
constexpr int hold = 3'600'000;
const QByteArray cookie = "qv_web_session=secret-cookie-value";

ChatBackgroundTransfer &transfer()
{
    return ChatBackgroundTransfer::shared();
}

UploadMeter &meter()
{
    return UploadMeter::shared();
}

// What the callers of a transfer got: each answer or error is one resumption.
struct Tally
{
    QList<API::Reply> replies;
    QList<QNetworkReply::NetworkError> errors;
    int resumed() const { return int(replies.size() + errors.size()); }
};

QCoro::Task<> tally(QCoro::Task<API::Reply> task, std::shared_ptr<Tally> into)
{
    try {
        into->replies.append(co_await std::move(task));
    } catch (const API::TransportError &error) {
        into->errors.append(error.code);
    } catch (...) {
        into->errors.append(QNetworkReply::UnknownNetworkError);
    }
}

std::shared_ptr<Tally> begin(QCoro::Task<API::Reply> task)
{
    auto into = std::make_shared<Tally>();
    tally(std::move(task), into);
    return into;
}

QByteArray receiptJson(int status, const QByteArray &data, const QString &url)
{
    return QJsonDocument(QJsonObject {{u"status"_s, status},
                             {u"data"_s, QString::fromLatin1(data.toBase64())}, {u"url"_s, url}})
        .toJson(QJsonDocument::Compact);
}

// The status and body a receipt file holds, when it holds one.
std::optional<std::pair<int, QByteArray>> receiptIn(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(in.readAll()).object();
    return std::pair {object.value(u"status"_s).toInt(),
        QByteArray::fromBase64(object.value(u"data"_s).toString().toLatin1())};
}

ino_t inodeOf(const QString &file)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
}

// A stand-in whose test path tells which copy of a transfer reached it.
class Transfer : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        transfer().resetForTesting();
        meter().resetForTesting();
        transfer().setActiveForTesting(true);
        standin().route(
            path,
            [](const Standin::Seen &seen) {
                return standin::Reply::json(
                    200, {{u"route"_s, QString::fromLatin1(seen.header("X-Palivondra-Route"))}});
            },
            Standin::Access::Anyone);
    }

    void TearDown() override
    {
        transfer().resetForTesting();
        meter().resetForTesting();
        API::setBackgroundSender({});
        StandinTest::TearDown();
    }

    static API::Outgoing request(const QByteArray &body, const QByteArray &contentType = "application/json")
    {
        API::Outgoing out;
        out.url = API::url(path);
        out.method = "POST";
        out.setHeader("Content-Type", contentType);
        out.setHeader("Cookie", cookie);
        out.body = body;
        out.hasBody = true;
        return out;
    }

    QString folderOf(const QString &id) const
    {
        return dataFolder() + u"/background-chat/"_s + ChatBackgroundTransfer::key(id);
    }

    // The route header of every request the stand-in saw on the test path, in arrival order.
    QStringList routes()
    {
        QStringList seen;
        for (const auto &request : standin().seen(path))
            seen.append(QString::fromLatin1(request.header("X-Palivondra-Route")));
        return seen;
    }

    QSet<QString> routeSet()
    {
        const QStringList all = routes();
        return QSet<QString>(all.cbegin(), all.cend());
    }

    // Counts the watcher's one-second looks, which only it asks of the clock.
    void countTicks()
    {
        m_clockWatch.emplace([this](double seconds) {
            if (seconds == 1.0)
                ++m_ticks;
        });
    }
    int m_ticks = 0;
    std::optional<ClockWatch> m_clockWatch;
};

// ---- the edge-proxy rule

struct EdgeCase
{
    const char *name;
    friend void PrintTo(const EdgeCase &row, std::ostream *out) { *out << row.name; }
    int status;
    QByteArray body;
    bool speaks;
};
class EdgeRows : public testing::TestWithParam<EdgeCase>
{
};

TEST_P(EdgeRows, TellsTheProxyFromTheService)
{
    EXPECT_EQ(EdgeDown::speaks(GetParam().status, GetParam().body), GetParam().speaks);
}

INSTANTIATE_TEST_SUITE_P(Rows, EdgeRows,
    testing::Values(EdgeCase {"html502", 502, "<html><body>Bad gateway</body></html>", true},
        EdgeCase {"array503", 503, "[1,2]", true}, EdgeCase {"string504", 504, "\"down\"", true},
        EdgeCase {"number520", 520, "42", true}, EdgeCase {"empty521", 521, "", true},
        EdgeCase {"objectWithTail522", 522, R"({"detail":"x"} <html>)", true},
        EdgeCase {"object523", 523, R"({"detail":"The service is busy"})", false},
        EdgeCase {"emptyObject524", 524, "{}", false}, EdgeCase {"html500", 500, "<html>oops</html>", false},
        EdgeCase {"html404", 404, "<html>gone</html>", false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- receipts

enum class After { None, Same, Answer };
struct ReceiptCase
{
    const char *name;
    friend void PrintTo(const ReceiptCase &row, std::ostream *out) { *out << row.name; }
    std::optional<QByteArray> receipt; // receipt.json before the perform
    int serverStatus; // what the stand-in answers, when asked
    QByteArray serverBody;
    int status; // what perform answers
    QByteArray body;
    bool sends;
    After after; // receipt.json afterwards: gone, untouched, or the answer
};
class ReceiptRows : public Transfer, public testing::WithParamInterface<ReceiptCase>
{
};

TEST_P(ReceiptRows, AnswersFromTheReceiptOrSendsAgain)
{
    const ReceiptCase &row = GetParam();
    const QString id = u"demo:chat:turn-1"_s;
    const QString folder = folderOf(id);
    const QString receipt = folder + u"/receipt.json"_s;
    if (row.receipt) {
        ASSERT_TRUE(QDir().mkpath(folder));
        put(receipt, *row.receipt);
    }
    standin().answer(path, row.serverStatus, row.serverBody);

    const API::Reply reply = run(transfer().perform(request(R"({"text":"hi"})"), id));
    EXPECT_EQ(reply.status, row.status);
    EXPECT_EQ(reply.data, row.body);
    EXPECT_EQ(standin().count(path) > 0, row.sends);
    switch (row.after) {
    case After::None:
        EXPECT_FALSE(QFile::exists(receipt));
        break;
    case After::Same:
        EXPECT_EQ(contentOf(receipt), *row.receipt);
        break;
    case After::Answer: {
        EXPECT_EQ(receiptIn(receipt), std::pair(row.status, row.body));
        // Kept like a success: the next perform of the id answers it again without sending.
        const int sent = standin().count(path);
        const API::Reply again = run(transfer().perform(request(R"({"text":"hi"})"), id));
        EXPECT_EQ(again.status, row.status);
        EXPECT_EQ(again.data, row.body);
        EXPECT_TRUE(again.headers.isEmpty());
        EXPECT_EQ(standin().count(path), sent);
        break;
    }
    }
}

const QString someUrl = u"http://127.0.0.1:9/webapi/courier-test"_s;
const QByteArray fresh = R"({"fresh":true})";

INSTANTIATE_TEST_SUITE_P(Rows, ReceiptRows,
    testing::Values(ReceiptCase {"storedAnswerWithoutTraffic", receiptJson(200, R"({"ok":1})", someUrl), 200,
                        fresh, 200, R"({"ok":1})", false, After::Answer},
        ReceiptCase {"answer401ReturnedNeverStored", std::nullopt, 401, R"({"detail":"expired"})", 401,
            R"({"detail":"expired"})", true, After::None},
        ReceiptCase {"stored401SentAgain", receiptJson(401, "{}", someUrl), 200, fresh, 200, fresh, true,
            After::Answer},
        ReceiptCase {"stored502HtmlSentAgain", receiptJson(502, "<html>Bad gateway</html>", someUrl), 200,
            fresh, 200, fresh, true, After::Answer},
        ReceiptCase {"stored502ArraySentAgain", receiptJson(502, "[]", someUrl), 200, fresh, 200, fresh, true,
            After::Answer},
        ReceiptCase {"stored502ObjectIsTheService", receiptJson(502, R"({"detail":"busy"})", someUrl), 200,
            fresh, 502, R"({"detail":"busy"})", false, After::Answer},
        ReceiptCase {"answer500ObjectStored", std::nullopt, 500, R"({"detail":"boom"})", 500,
            R"({"detail":"boom"})", true, After::Answer},
        ReceiptCase {"badUrlIgnoredAndLeft", receiptJson(200, R"({"ok":1})", u"http://[broken"_s), 401, "{}",
            401, "{}", true, After::Same},
        ReceiptCase {"missingKeyIgnoredAndLeft", QByteArray(R"({"status":200,"data":"e30="})"), 401, "{}",
            401, "{}", true, After::Same}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- booking

struct BookingCase
{
    const char *name;
    friend void PrintTo(const BookingCase &row, std::ostream *out) { *out << row.name; }
    qint64 size;
    QList<double> delays;
    QStringList routes; // what reaches the stand-in before the direct copy's answer
};
class BookingRows : public Transfer, public testing::WithParamInterface<BookingCase>
{
};

TEST_P(BookingRows, LargeBodiesGetFewerAndLaterCouriers)
{
    Clock::shared().setScale(1.0); // no courier after the first may start during the test
    standin().delay(path, hold); // both first copies arrive before either is answered
    const QString id = u"demo:upload:file-1"_s;
    const QString key = ChatBackgroundTransfer::key(id);
    auto outcome = begin(transfer().perform(request(QByteArray(GetParam().size, 'x'), "image/png"), id));
    ASSERT_TRUE(waitUntil([&] { return !transfer().couriers(key).isEmpty(); }));

    QList<double> delays;
    for (const auto &booked : transfer().couriers(key))
        delays.append(booked.delay);
    EXPECT_EQ(delays, GetParam().delays);
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) >= int(GetParam().routes.size()); }));
    standin().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return outcome->resumed() == 1; }));
    ASSERT_EQ(outcome->replies.size(), 1);
    EXPECT_EQ(routeSet(), QSet<QString>(GetParam().routes.cbegin(), GetParam().routes.cend()));
    // The winner cancels every courier still waiting for its turn.
    for (const auto &booked : transfer().couriers(key)) {
        if (booked.delay > 0) {
            EXPECT_EQ(booked.state, State::Cancelled) << booked.delay;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BookingRows,
    testing::Values(
        BookingCase {"exactly8MiB", 8388608, {0, 60, 180, 420, 660, 900, 1200, 1500, 1800, 2700, 3600},
            {u"direct"_s, u"courier+0"_s}},
        BookingCase {"oneByteMore", 8388609, {300, 900, 1800, 3600}, {u"direct"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Transfer, CouriersCarryTheCallersRequestAndTheBodyIsStoredWithoutTheCookie)
{
    API::setBackgroundSender(
        [](API::Outgoing out, QString id) { return transfer().perform(std::move(out), std::move(id)); });
    standin().delay(path, hold);
    const QByteArray body = R"({"text":"the turn"})";
    const QString id = u"demo:chat:turn-2"_s;
    const QString folder = folderOf(id);
    auto outcome = begin(API::exchange(request(body), id));
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 2; }));

    EXPECT_EQ(contentOf(folder + u"/request.body"_s), body);
    EXPECT_EQ(modeOf(folder + u"/request.body"_s), 0600);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(dataFolder() + u"/background-chat"_s), 0700);
    EXPECT_EQ(routeSet(), (QSet<QString> {u"direct"_s, u"courier+0"_s}));
    for (const auto &seen : standin().seen(path)) {
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.body, body);
        EXPECT_EQ(seen.header("Cookie"), cookie);
        EXPECT_EQ(seen.header("Content-Type"), "application/json");
    }

    standin().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return outcome->resumed() == 1; }));
    ASSERT_EQ(outcome->replies.size(), 1);
    EXPECT_EQ(outcome->replies.first().status, 200);
    QDirIterator files(folder, QDir::Files);
    while (files.hasNext()) {
        const QString file = files.next();
        EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
        EXPECT_FALSE(contentOf(file).contains("secret-cookie-value")) << file.toStdString();
    }
}

TEST_F(Transfer, SecondPerformDuringTheWaitJoinsTheFirst)
{
    Clock::shared().setScale(0.05); // no second wait period, no second courier in the test
    standin().delay(path, hold);
    const QString id = u"demo:chat:turn-3"_s;
    const QString key = ChatBackgroundTransfer::key(id);
    const QString bodyFile = folderOf(id) + u"/request.body"_s;
    auto first = begin(transfer().perform(request(R"({"text":"once"})"), id));
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 2; }));
    const ino_t written = inodeOf(bodyFile);

    auto second = begin(transfer().perform(request(R"({"text":"once"})"), id));
    QCoreApplication::processEvents();
    standin().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return first->resumed() == 1 && second->resumed() == 1; }));
    ASSERT_EQ(first->replies.size(), 1);
    ASSERT_EQ(second->replies.size(), 1);
    EXPECT_EQ(first->replies.first().data, second->replies.first().data);
    EXPECT_EQ(standin().count(path), 2); // no new direct copy, no new courier
    EXPECT_EQ(transfer().couriers(key).size(), 11);
    EXPECT_EQ(inodeOf(bodyFile), written); // the body was not written again
}

TEST_F(Transfer, DirectCopyAndCourierBothAnsweringResumeEachCallerOnce)
{
    Clock::shared().setScale(0.05);
    standin().delay(path, 100);
    const QString id = u"demo:chat:turn-4"_s;
    const QString key = ChatBackgroundTransfer::key(id);
    // Both performs start before either has booked: one body write, one set of couriers.
    auto first = begin(transfer().perform(request(R"({"text":"race"})"), id));
    auto second = begin(transfer().perform(request(R"({"text":"race"})"), id));
    ASSERT_TRUE(waitUntil([&] { return first->resumed() == 1 && second->resumed() == 1; }));
    // Let the losing copy answer too, and whatever it does after.
    ASSERT_TRUE(waitUntil([&] {
        const auto booked = transfer().couriers(key);
        return transfer().directCopies(key) == 0 && !booked.isEmpty()
            && booked.first().state != State::Running;
    }));
    QCoreApplication::processEvents();

    EXPECT_EQ(first->resumed(), 1);
    EXPECT_EQ(second->resumed(), 1);
    ASSERT_EQ(first->replies.size(), 1);
    ASSERT_EQ(second->replies.size(), 1);
    EXPECT_EQ(first->replies.first().data, second->replies.first().data);
    EXPECT_EQ(transfer().couriers(key).size(), 11);
    const auto kept = receiptIn(folderOf(id) + u"/receipt.json"_s);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->first, 200);
    EXPECT_TRUE(kept->second == R"({"route":"direct"})" || kept->second == R"({"route":"courier+0"})")
        << kept->second.toStdString();
}

TEST_F(Transfer, CourierNetworkErrorReachesTheCallers)
{
    standin().drop(path);
    const QString id = u"demo:chat:turn-5"_s;
    auto outcome = begin(transfer().perform(request("{}"), id));
    ASSERT_TRUE(waitUntil([&] { return outcome->resumed() == 1; }));
    ASSERT_EQ(outcome->errors.size(), 1);
    EXPECT_EQ(outcome->errors.first(), QNetworkReply::RemoteHostClosedError);
    // The folder and body stay for the next attempt, which finds the later couriers booked.
    EXPECT_TRUE(QFile::exists(folderOf(id) + u"/request.body"_s));
}

// An edge page from a courier while later couriers wait changes nothing; in the background the
// watcher sends no direct copy after the first, in front it sends one per quiet wait period.
struct WaitCase
{
    const char *name;
    friend void PrintTo(const WaitCase &row, std::ostream *out) { *out << row.name; }
    bool active;
    int directs;
};
class WaitRows : public Transfer, public testing::WithParamInterface<WaitCase>
{
};

TEST_P(WaitRows, EdgePagesWaitForTheNextCopy)
{
    standin().answer(path, 503, "<html>Service unavailable</html>", "text/html");
    transfer().setActiveForTesting(GetParam().active);
    countTicks();
    const QString id = u"demo:chat:turn-6"_s;
    auto outcome = begin(transfer().perform(request("{}"), id));
    // One wait period and a few looks more, still before courier+60.
    ASSERT_TRUE(waitUntil([&] { return m_ticks >= 50; }));
    // A copy sent at the end of the wait period may still be on its way on a busy machine.
    waitUntil([&] { return routes().count(u"direct"_s) >= GetParam().directs; }, 2000);

    EXPECT_EQ(outcome->resumed(), 0);
    EXPECT_EQ(routes().count(u"courier+0"_s), 1);
    EXPECT_EQ(routes().count(u"direct"_s), GetParam().directs);
    EXPECT_FALSE(QFile::exists(folderOf(id) + u"/receipt.json"_s));
}

INSTANTIATE_TEST_SUITE_P(Rows, WaitRows,
    testing::Values(WaitCase {"background", false, 1}, WaitCase {"foreground", true, 2}),
    [](const auto &row) { return std::string(row.param.name); });

// A nudge is for a watcher that is waiting; one left lying would send a new transfer twice at once.
struct NudgeCase
{
    const char *name;
    friend void PrintTo(const NudgeCase &row, std::ostream *out) { *out << row.name; }
    bool duringWait;
    int directs;
};
class NudgeRows : public Transfer, public testing::WithParamInterface<NudgeCase>
{
};

TEST_P(NudgeRows, NudgeSendsADirectCopyOnlyToAWaitingTransfer)
{
    standin().delay(path, hold);
    countTicks();
    const QString id = u"demo:chat:turn-7"_s;
    if (!GetParam().duringWait)
        transfer().nudge({id});
    auto outcome = begin(transfer().perform(request("{}"), id));
    ASSERT_TRUE(waitUntil([&] { return m_ticks >= 2; }));
    if (GetParam().duringWait)
        transfer().nudge({id});
    // The copies the nudge asks for reach the stand-in; a few looks later none more came.
    ASSERT_TRUE(waitUntil([&] { return routes().count(u"direct"_s) >= GetParam().directs; }));
    const int ticks = m_ticks;
    ASSERT_TRUE(waitUntil([&] { return m_ticks >= ticks + 3; }));

    EXPECT_EQ(routes().count(u"direct"_s), GetParam().directs);
    EXPECT_EQ(outcome->resumed(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, NudgeRows,
    testing::Values(NudgeCase {"beforeTheWait", false, 1}, NudgeCase {"duringTheWait", true, 2}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Transfer, AcknowledgedRemovesFilesAndReadings)
{
    const QString id = u"demo:upload:file-2"_s;
    const QString key = ChatBackgroundTransfer::key(id);
    const API::Reply reply = run(transfer().perform(request(QByteArray(40000, 'y'), "image/png"), id));
    EXPECT_EQ(reply.status, 200);
    ASSERT_TRUE(waitUntil([&] { return meter().readings().contains(key); }));
    ASSERT_TRUE(QFile::exists(folderOf(id) + u"/receipt.json"_s));

    transfer().acknowledged(id);
    EXPECT_FALSE(QFileInfo::exists(folderOf(id)));
    EXPECT_TRUE(waitUntil([&] { return !meter().readings().contains(key); }));
    EXPECT_FALSE(meter().moving(key, 60));

    transfer().acknowledged(u"demo:upload:never-sent"_s);
    EXPECT_FALSE(QFileInfo::exists(folderOf(u"demo:upload:never-sent"_s)));
}

// ---- registrations of a start-up re-drive

TEST_F(Transfer, ReDriveIsDoneOnceEveryScopeHasReported)
{
    int done = 0;
    transfer().expectRegistrations(
        {u"demo"_s, u"demo-project-1"_s, u"demo-project-2"_s}, [&done] { ++done; });
    transfer().completeRegistration(u"demo-project-2"_s);
    transfer().completeRegistration(std::nullopt);
    transfer().confirmRegisteredTransfer(u"demo"_s); // nothing booked: stays open
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 0);

    // A transfer whose id has no ":" is its own scope; booking it closes that scope.
    standin().delay(path, hold);
    auto outcome = begin(transfer().perform(request("{}"), u"demo-project-1"_s));
    ASSERT_TRUE(waitUntil(
        [&] { return !transfer().couriers(ChatBackgroundTransfer::key(u"demo-project-1"_s)).isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 0);

    transfer().confirmRegisteredTransfer(u"demo"_s); // a courier is booked now
    EXPECT_EQ(done, 0); // called from the event loop, not from inside
    ASSERT_TRUE(waitUntil([&] { return done == 1; }));
    transfer().completeRegistration(u"demo"_s);
    transfer().completeRegistration(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 1);
}

// ---- the upload meter

class Meter : public testing::Test
{
protected:
    void SetUp() override
    {
        meter().resetForTesting();
        Clock::shared().setScale(0.1); // the held publication waits 30 ms
        m_clockWatch.emplace([this](double seconds) { m_waits.append(seconds); });
    }
    void TearDown() override
    {
        meter().resetForTesting();
        Clock::shared().setScale(1.0);
        m_clockWatch.reset();
    }
    static qint64 shown(const QString &key) { return meter().readings().value(key).sent; }

    QList<double> m_waits;
    const QString key = u"k1"_s;
    std::optional<ClockWatch> m_clockWatch;
};

TEST_F(Meter, SmallUploadsAreNotTracked)
{
    meter().report(key, 100, 32767);
    QCoreApplication::processEvents();
    EXPECT_FALSE(meter().moving(key, 60));
    EXPECT_FALSE(meter().readings().contains(key));
}

TEST_F(Meter, ReportsInQuickSuccessionArePublishedOnceLater)
{
    const double first = Clock::shared().now();
    meter().report(key, 40000, 100000);
    ASSERT_TRUE(waitUntil([&] { return shown(key) == 40000; }));

    // The next report comes 0.1 s after the first on the app's clock, however long a busy
    // machine took to publish that one.
    Clock::shared().shift(0.1 - (Clock::shared().now() - first));
    meter().report(key, 50000, 100000);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(key), 40000);
    EXPECT_EQ(m_waits, QList<double> {0.3});

    meter().report(key, 60000, 100000);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_waits, QList<double> {0.3}); // the held publication carries this one too
    ASSERT_TRUE(waitUntil([&] { return shown(key) == 60000; }));
}

TEST_F(Meter, FinishedBodyIsPublishedAtOnce)
{
    meter().report(key, 40000, 100000);
    ASSERT_TRUE(waitUntil([&] { return shown(key) == 40000; }));
    Clock::shared().shift(0.05);
    meter().report(key, 100000, 100000);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(key), 100000);
    EXPECT_TRUE(m_waits.isEmpty());
}

struct BackwardCase
{
    const char *name;
    friend void PrintTo(const BackwardCase &row, std::ostream *out) { *out << row.name; }
    double after;
    qint64 shown;
};
class BackwardRows : public Meter, public testing::WithParamInterface<BackwardCase>
{
};

TEST_P(BackwardRows, LowerCountIsNoiseOnlyShortlyAfterAHigherOne)
{
    meter().report(key, 50000, 100000);
    ASSERT_TRUE(waitUntil([&] { return shown(key) == 50000; }));
    const double first = meter().readings().value(key).moved;
    Clock::shared().shift(GetParam().after);
    meter().report(key, 40000, 100000);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(key), GetParam().shown);
    // An ignored report does not count as movement either.
    Clock::shared().shift(15 - GetParam().after);
    EXPECT_EQ(meter().moving(key, 15), GetParam().shown == 40000);
    EXPECT_EQ(meter().readings().value(key).moved == first, GetParam().shown == 50000);
}

INSTANTIATE_TEST_SUITE_P(Rows, BackwardRows,
    testing::Values(BackwardCase {"after2s", 2, 50000}, BackwardCase {"after6s", 6, 40000}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Meter, MovingMeansAReportWithinTheWindow)
{
    meter().report(key, 40000, 100000);
    Clock::shared().shift(14.9);
    EXPECT_TRUE(meter().moving(key, 15));
    Clock::shared().shift(0.1);
    EXPECT_FALSE(meter().moving(key, 15));
    EXPECT_FALSE(meter().moving(u"never"_s, 15));
}

TEST_F(Meter, ClearBeforeTheHeldPublicationPublishesNothing)
{
    meter().report(key, 40000, 100000);
    ASSERT_TRUE(waitUntil([&] { return shown(key) == 40000; }));
    Clock::shared().shift(0.1);
    meter().report(key, 50000, 100000);
    meter().clear(key);
    ASSERT_TRUE(waitUntil([&] { return !meter().readings().contains(key); }));
    // Three times the held publication's wait: it must have found nothing to publish.
    EXPECT_FALSE(waitUntil([&] { return meter().readings().contains(key); }, 100));
    EXPECT_FALSE(meter().moving(key, 60));
}

// Pins the reset's stamp: a publication posted before the reset must not bring its reading back.
TEST_F(Meter, AResetDropsThePublicationsAlreadyOnTheirWay)
{
    meter().report(key, 40000, 100000); // published at once, by a posted call
    meter().report(u"k2"_s, 40000, 100000);
    ASSERT_TRUE(waitUntil([&] { return shown(u"k2"_s) == 40000; }));
    Clock::shared().shift(0.1);
    meter().report(u"k2"_s, 50000, 100000); // held for later
    meter().report(u"k3"_s, 40000, 100000); // posted, not yet run
    meter().resetForTesting();
    EXPECT_FALSE(waitUntil([&] { return !meter().readings().isEmpty(); }, 150));
}

} // namespace

} // namespace background_transfer_test_file
