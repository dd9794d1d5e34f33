/*
 * Checks how Here::geo answers a chat text: with a position, with a refusal marker or with
 * nothing. A location source driven by the test takes the place of the device's own, counting
 * requests and emitting its signals on command. Questions start as coroutines whose result lands
 * in a shared Answer; a test then emits an event or moves the clock, and compares the answer as
 * compact JSON. Here, the installed source and the Clock are shared by the whole process, so the
 * fixture sets them up before a test and puts them back afterwards.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "chat/store/here.h"
#include "core/clock.h"
#include "platform/location.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace here_test_file {

namespace {

using Authorization = LocationSource::Authorization;

// A position source the test drives: it counts what it is asked and answers when told.
class DrivenLocation final : public LocationSource
{
public:
    Authorization authorization() const override
    {
        // Counted even though the method is const, so a test can prove that an answer was given
        // without looking at the authorization.
        ++reads;
        return status;
    }
    void requestWhenInUse() override { ++accessAsks; }
    void requestLocation() override
    {
        // Counted before answering, because locate() builds the latitude from this number.
        ++fixAsks;
        if (answersAt)
            locate(*answersAt);
    }

    void locate(double accuracy = 25)
    {
        Fix fix;
        // The latitude tells which request count a position belongs to: 33.5 after one request,
        // 34.5 after two. A reused position therefore differs visibly from a new one.
        fix.latitude = 32.5 + fixAsks;
        fix.longitude = 34.75;
        fix.horizontalAccuracy = accuracy;
        // Stamped with the app clock, so shifting that clock ages the position without any real
        // waiting.
        fix.timestamp = Clock::shared().now();
        Q_EMIT located({fix});
    }
    void grant(Authorization now)
    {
        // The status changes before the signal goes out, so a listener that reads authorization()
        // in response sees the new value.
        status = now;
        Q_EMIT authorizationChanged();
    }

    Authorization status = Authorization::Authorized;
    // While this is empty, a request stays open until the test calls locate() or emits another
    // signal.
    std::optional<double> answersAt; // answer every request at once, with this accuracy
    mutable int reads = 0;
    int accessAsks = 0;
    int fixAsks = 0;
};

struct Answer
{
    // Needed beside place, since an empty place can mean both "not answered yet" and "answered
    // with nothing".
    bool done = false;
    std::optional<QJsonObject> place;
};

// Both parameters are taken by value: the coroutine may still be suspended after ask() has
// returned, and references to the caller's objects could dangle by then.
QCoro::Task<> answer(QString text, std::shared_ptr<Answer> into)
{
    into->place = co_await Here::shared().geo(std::move(text));
    into->done = true;
}

// Starts a question without running the event loop, so "answered at once" can be seen.
std::shared_ptr<Answer> ask(const QString &text)
{
    auto into = std::make_shared<Answer>();
    // The returned task is dropped on purpose. A QCoro task starts running at once and goes on
    // after its Task object is gone; the shared Answer is kept alive by the coroutine's own copy
    // of the pointer.
    answer(text, into);
    return into;
}

// What the service would receive, or "none".
QString sent(const std::optional<QJsonObject> &place)
{
    // QJsonObject keeps its keys sorted, which is why the expected texts list accuracy_m, lat and
    // lon in that order.
    return place ? QString::fromUtf8(QJsonDocument(*place).toJson(QJsonDocument::Compact)) : u"none"_s;
}

// A refusal is itself a place value, so having a place does not yet mean having a position.
const QString denial = u"{\"denied\":true}"_s;

// A failing row is shown by its name.
template <typename Row> void printRow(const Row &row, std::ostream *out)
{
    *out << row.name;
}

class HereTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Clock::shared().setScale(0.02); // the 8 s limit takes 160 ms
        LocationSource::setSharedForTesting(&m_source);
        Here::shared().resetForTesting();
    }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture and must be withdrawn before
        // the fixture is destroyed.
        LocationSource::setSharedForTesting(nullptr);
        Here::shared().resetForTesting();
        // Takes back the sum of all shifts, or the next test would start with a clock that runs
        // ahead.
        Clock::shared().shift(-m_shifted);
        Clock::shared().setScale(1.0);
    }
    void shift(double seconds)
    {
        Clock::shared().shift(seconds);
        m_shifted += seconds;
    }

    DrivenLocation m_source;
    double m_shifted = 0;
};

// ---- which texts ask about place

struct QuestionCase
{
    const char *name;
    QString text;
    bool asks;
};
void PrintTo(const QuestionCase &row, std::ostream *out)
{
    printRow(row, out);
}
class PlaceQuestions : public HereTest, public testing::WithParamInterface<QuestionCase>
{
};

// With access refused, a place question gets the refusal marker; any other text gets nothing
// and costs no look at the authorization.
TEST_P(PlaceQuestions, OnlyPlaceQuestionsReachTheLocationService)
{
    m_source.status = Authorization::Denied;
    const auto answered = ask(GetParam().text);
    // Asserted without running the event loop: a refusal, like a text that asks nothing, must be
    // settled inside the call to ask().
    ASSERT_TRUE(answered->done);
    EXPECT_EQ(Here::asksAboutPlace(GetParam().text), GetParam().asks);
    EXPECT_EQ(sent(answered->place), GetParam().asks ? denial : u"none"_s);
    EXPECT_EQ(m_source.reads > 0, GetParam().asks);
}

// The rows pin matching by pieces of text, not by words, and regardless of case: "near meadows"
// counts because it contains "near me", while a second blank is enough to break "near by".
INSTANTIATE_TEST_SUITE_P(Rows, PlaceQuestions,
    testing::Values(QuestionCase {"whereAmIMixedCase", u"wHeRe Am I now?"_s, true},
        QuestionCase {"whereAmIUpperCase", u"WHERE AM I"_s, true},
        QuestionCase {"nearby", u"any cafes nearby"_s, true},
        QuestionCase {"nearOneBlankBy", u"a park near by?"_s, true},
        QuestionCase {"nearTwoBlanksBy", u"a park near  by?"_s, false},
        QuestionCase {"nearMeInsideLongerWord", u"a picnic near meadows"_s, true},
        QuestionCase {"russianAnyEnding", u"Где ближайшая аптека?"_s, true},
        QuestionCase {"russianCapitals", u"БЛИЖАЙШИЙ банкомат"_s, true},
        QuestionCase {"hebrew", u"איפה אני עכשיו?"_s, true},
        QuestionCase {"asksNothing", u"Write me a haiku about autumn"_s, false},
        QuestionCase {"empty", QString(), false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- a position is reused while it is fresh

struct FreshnessCase
{
    const char *name;
    double age;
    bool reused;
};
void PrintTo(const FreshnessCase &row, std::ostream *out)
{
    printRow(row, out);
}
class Freshness : public HereTest, public testing::WithParamInterface<FreshnessCase>
{
};

// The bound is exclusive: a position aged 179 s is still sent, one aged 180 s is asked for anew.
TEST_P(Freshness, RecentPositionIsSentWithoutAskingAgain)
{
    m_source.answersAt = 30;
    const auto first = ask(u"nearest pharmacy"_s);
    ASSERT_TRUE(waitUntil([&] { return first->done; }));
    // Looking for "lat" rules out the refusal marker, which would also fill place.
    ASSERT_TRUE(first->place && first->place->contains(u"lat"_s)) << sent(first->place).toStdString();

    shift(GetParam().age);
    const auto second = ask(u"nearest pharmacy"_s);
    if (GetParam().reused) {
        // No waiting here: a reused position must answer before ask() returns.
        ASSERT_TRUE(second->done);
        EXPECT_EQ(sent(second->place), sent(first->place));
        EXPECT_EQ(m_source.fixAsks, 1);
    } else {
        ASSERT_TRUE(waitUntil([&] { return second->done; }));
        EXPECT_EQ(m_source.fixAsks, 2);
        ASSERT_TRUE(second->place);
        // The second request yields latitude 34.5 against 33.5 for the first, which proves that
        // the old position was not sent again.
        EXPECT_NE(second->place->value(u"lat"_s), first->place->value(u"lat"_s));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Freshness,
    testing::Values(FreshnessCase {"age179s", 179, true}, FreshnessCase {"age180s", 180, false},
        FreshnessCase {"age1h", 3600, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the 8 s limit

struct LimitCase
{
    const char *name;
    std::optional<double> arrival; // app seconds after the question; none: only after the limit
    bool sendsFix;
};
void PrintTo(const LimitCase &row, std::ostream *out)
{
    printRow(row, out);
}
class Limit : public HereTest, public testing::WithParamInterface<LimitCase>
{
};

// A position that comes after the question gave up is not handed to it (the question resumes
// once), yet it is kept and answers the next question.
TEST_P(Limit, PositionCountsOnlyWithinEightSeconds)
{
    const auto answered = ask(u"how do i get to the station"_s);
    ASSERT_EQ(m_source.fixAsks, 1);
    EXPECT_FALSE(answered->done);
    if (GetParam().arrival) {
        // Moves the app clock instead of waiting, so the position is stamped 7.9 s or 8.1 s after
        // the question, on either side of the limit.
        shift(*GetParam().arrival);
        m_source.locate(40);
    }
    ASSERT_TRUE(waitUntil([&] { return answered->done; }));
    // In the row without an arrival the limit has already ended the wait, and the position is
    // emitted only now.
    if (!GetParam().arrival)
        m_source.locate(40);
    EXPECT_EQ(sent(answered->place),
        GetParam().sendsFix ? u"{\"accuracy_m\":40,\"lat\":33.5,\"lon\":34.75}"_s : u"none"_s);

    // Delivers calls queued for Here right away. The next question is expected to be done without
    // a turn of the event loop, so the position has to be taken in before it is asked.
    QCoreApplication::sendPostedEvents(&Here::shared(), QEvent::MetaCall); // the late position
    const auto next = ask(u"nearest bus stop"_s);
    ASSERT_TRUE(next->done);
    EXPECT_EQ(sent(next->place), u"{\"accuracy_m\":40,\"lat\":33.5,\"lon\":34.75}"_s);
    // Still the single request of the first question, so the second was answered from the kept
    // position. That is also why both expect latitude 32.5 + 1 = 33.5.
    EXPECT_EQ(m_source.fixAsks, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, Limit,
    testing::Values(LimitCase {"fixAt7_9s", 7.9, true}, LimitCase {"fixAt8_1s", 8.1, false},
        LimitCase {"noFixInTime", std::nullopt, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- what the service receives for a position

struct AccuracyCase
{
    const char *name;
    double accuracy;
    QString sent;
};
void PrintTo(const AccuracyCase &row, std::ostream *out)
{
    printRow(row, out);
}
class Accuracy : public HereTest, public testing::WithParamInterface<AccuracyCase>
{
};

TEST_P(Accuracy, WholeMetresNeverNegative)
{
    m_source.answersAt = GetParam().accuracy;
    const auto answered = ask(u"closest ATM"_s);
    ASSERT_TRUE(waitUntil([&] { return answered->done; }));
    EXPECT_EQ(sent(answered->place), GetParam().sent);
}

// Fractions are cut, not rounded: 65.7 becomes 65 and 0.9 becomes 0. A negative accuracy is sent
// as 0.
INSTANTIATE_TEST_SUITE_P(Rows, Accuracy,
    testing::Values(AccuracyCase {"fractionCut", 65.7, u"{\"accuracy_m\":65,\"lat\":33.5,\"lon\":34.75}"_s},
        AccuracyCase {"invalidNegative", -1, u"{\"accuracy_m\":0,\"lat\":33.5,\"lon\":34.75}"_s},
        AccuracyCase {"belowOneMetre", 0.9, u"{\"accuracy_m\":0,\"lat\":33.5,\"lon\":34.75}"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- what ends a wait besides a position

enum class Outcome { Position, Denial, Nothing };
struct EndCase
{
    const char *name;
    Authorization before;
    // Run while the question is waiting, with the source it waits on.
    std::function<void(DrivenLocation &)> event;
    Outcome outcome;
};
void PrintTo(const EndCase &row, std::ostream *out)
{
    printRow(row, out);
}
class WaitEnds : public HereTest, public testing::WithParamInterface<EndCase>
{
};

TEST_P(WaitEnds, EventDuringTheWaitDecidesTheAnswer)
{
    // Overrides the short scale from SetUp; TearDown sets 1.0 anyway.
    Clock::shared().setScale(1.0); // the limit cannot be what ends these waits
    m_source.status = GetParam().before;
    QSignalSpy changed(&Here::shared(), &Here::changed);
    const auto answered = ask(u"directions to the museum"_s);
    // With access granted the question asks for a position, with access undecided it asks for
    // access first. The sum covers both starts and shows that just one request was made before the
    // event.
    ASSERT_TRUE(waitUntil([&] { return m_source.fixAsks + m_source.accessAsks == 1; }));
    GetParam().event(m_source);
    ASSERT_TRUE(waitUntil([&] { return answered->done; }));
    switch (GetParam().outcome) {
    case Outcome::Position:
        EXPECT_EQ(sent(answered->place), u"{\"accuracy_m\":25,\"lat\":33.5,\"lon\":34.75}"_s);
        EXPECT_FALSE(Here::shared().denied());
        break;
    case Outcome::Denial:
        EXPECT_EQ(sent(answered->place), denial);
        EXPECT_TRUE(Here::shared().denied());
        // A refusal found during the wait is announced once, not repeated.
        EXPECT_EQ(changed.count(), 1);
        break;
    case Outcome::Nothing:
        EXPECT_EQ(sent(answered->place), u"none"_s);
        // A failure that is no refusal ends the wait but must not be remembered as one.
        EXPECT_FALSE(Here::shared().denied());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, WaitEnds,
    testing::Values(EndCase {"refusedFailure", Authorization::Authorized,
                        [](DrivenLocation &source) { Q_EMIT source.failed(true); }, Outcome::Denial},
        EndCase {"otherFailure", Authorization::Authorized,
            [](DrivenLocation &source) { Q_EMIT source.failed(false); }, Outcome::Nothing},
        EndCase {"accessWithdrawn", Authorization::Authorized,
            [](DrivenLocation &source) { source.grant(Authorization::Denied); }, Outcome::Denial},
        EndCase {"accessRestricted", Authorization::Authorized,
            [](DrivenLocation &source) { source.grant(Authorization::Restricted); }, Outcome::Denial},
        // The user agrees: the position is asked for and arrives.
        EndCase {"accessGranted", Authorization::NotDetermined,
            [](DrivenLocation &source) {
                // Set before access is granted, because the position request that follows is
                // answered only if an accuracy is already there.
                source.answersAt = 25;
                source.grant(Authorization::Authorized);
            },
            Outcome::Position}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- several questions, refusal known in advance, the desktop's own source

TEST_F(HereTest, OnePositionReleasesEveryWaitingQuestion)
{
    const auto first = ask(u"nearest pharmacy"_s);
    const auto second = ask(u"где я"_s);
    // Both questions ask the source themselves, so the one position emitted below carries latitude
    // 32.5 + 2 = 34.5.
    ASSERT_EQ(m_source.fixAsks, 2);
    m_source.locate(12);
    ASSERT_TRUE(waitUntil([&] { return first->done && second->done; }));
    EXPECT_EQ(sent(first->place), u"{\"accuracy_m\":12,\"lat\":34.5,\"lon\":34.75}"_s);
    EXPECT_EQ(sent(second->place), sent(first->place));
}

TEST_F(HereTest, KnownRefusalAnswersAtOnceWithoutAsking)
{
    m_source.status = Authorization::Denied;
    QSignalSpy changed(&Here::shared(), &Here::changed);
    Here::shared().checkAuthorization(); // the chat's opening
    EXPECT_TRUE(Here::shared().denied());
    EXPECT_EQ(changed.count(), 1);

    // Access is granted behind our back, but nothing said so: the refusal stands.
    m_source.status = Authorization::Authorized;
    // Taken after checkAuthorization() has done its own look, so the comparison below covers the
    // question alone.
    const int reads = m_source.reads;
    const auto answered = ask(u"walking distance to the beach?"_s);
    ASSERT_TRUE(answered->done);
    EXPECT_EQ(sent(answered->place), denial);
    EXPECT_EQ(m_source.reads, reads);
    EXPECT_EQ(m_source.fixAsks + m_source.accessAsks, 0);
}

TEST_F(HereTest, DesktopWithoutLocationAnswersWithDenialAtOnce)
{
    // Withdraws the driven source, leaving Here with what the platform offers; the refusal must
    // then come without any wait.
    LocationSource::setSharedForTesting(nullptr);
    const auto answered = ask(u"what's around me?"_s);
    ASSERT_TRUE(answered->done);
    EXPECT_EQ(sent(answered->place), denial);
    EXPECT_TRUE(Here::shared().denied());
}

} // namespace

} // namespace here_test_file
