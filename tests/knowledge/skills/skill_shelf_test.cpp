#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

#include "core/clock.h"
#include "knowledge/skills/skill_shelf.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace skill_shelf_test {

namespace {

const QString listPath = u"webapi/skills/list"_s;

class SkillShelfTest : public SignedInTest
{
protected:
    // The query of the last request exactly as it crossed the wire, escapes and all.
    QString sentQuery() { return standin().last(listPath).query; }

    // Filters set without the pause's own reload, then one fresh load.
    void loadWith(Shelf &shelf, const QString &query, const QString &status, const QString &sort)
    {
        shelf.setQuery(query);
        shelf.setStatus(status);
        shelf.setSort(sort);
        shelf.cancel();
        run(shelf.load(false));
    }
};

// ---- the request path

struct PathCase
{
    const char *name;
    QString query;
    QString status;
    QString sort;
    QString path; // as the shelf writes it
    QString sent; // as it crosses the wire; empty: the same query
};
class ShelfPath : public SkillShelfTest, public testing::WithParamInterface<PathCase>
{
};

TEST_P(ShelfPath, FirstPageAsWrittenAndAsSent)
{
    const PathCase &row = GetParam();
    Shelf shelf;
    shelf.setQuery(row.query);
    shelf.setStatus(row.status);
    shelf.setSort(row.sort);
    shelf.cancel();
    EXPECT_EQ(shelf.path(0), u"webapi/skills/list?"_s + row.path);
    run(shelf.load(false));
    EXPECT_EQ(standin().count(listPath), 1);
    EXPECT_EQ(sentQuery(), row.sent.isEmpty() ? row.path : row.sent);
}

INSTANTIATE_TEST_SUITE_P(Values, ShelfPath,
    testing::Values(PathCase {"initial", {}, {}, u"reuse"_s, u"limit=40&offset=0&sort=reuse"_s, {}},
        PathCase {"accentedLetter", u"é"_s, {}, u"reuse"_s, u"limit=40&offset=0&sort=reuse&q=%C3%A9"_s, {}},
        // The network layer's URL type writes escaped unreserved characters plain (RFC 3986 holds
        // both forms equal), so the wire carries the hyphen itself.
        PathCase {"hyphen", u"follow-up"_s, {}, u"reuse"_s, u"limit=40&offset=0&sort=reuse&q=follow%2Dup"_s,
            u"limit=40&offset=0&sort=reuse&q=follow-up"_s},
        PathCase {"innerSpaceOuterTrimmed", u" \n two words  "_s, {}, u"reuse"_s,
            u"limit=40&offset=0&sort=reuse&q=two%20words"_s, {}},
        PathCase {"blankSendsNoQ", u"  \n\t "_s, {}, u"reuse"_s, u"limit=40&offset=0&sort=reuse"_s, {}},
        PathCase {"lettersAndDigitsAsTyped", u"Draft42"_s, {}, u"reuse"_s,
            u"limit=40&offset=0&sort=reuse&q=Draft42"_s, {}},
        PathCase {"hebrewByteByByte", u"שלום"_s, {}, u"reuse"_s,
            u"limit=40&offset=0&sort=reuse&q=%D7%A9%D7%9C%D7%95%D7%9D"_s, {}},
        PathCase {"punctuationAddsNoParameter", u"a&b=c+d/é"_s, {}, u"reuse"_s,
            u"limit=40&offset=0&sort=reuse&q=a%26b%3Dc%2Bd%2F%C3%A9"_s, {}},
        PathCase {
            "statusAndSortRaw", {}, u"used"_s, u"wins"_s, u"limit=40&offset=0&sort=wins&status=used"_s, {}},
        PathCase {"emptySortStillSent", {}, {}, {}, u"limit=40&offset=0&sort="_s, {}},
        // The status keeps its space; the search's escapes are not escaped a second time.
        PathCase {"statusWithSpaceBesideAnEncodedSearch", u"é"_s, u" used"_s, u"reuse"_s,
            u"limit=40&offset=0&sort=reuse&status=%20used&q=%C3%A9"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SkillShelfTest, SecondPageFollowsTheRowsHeld)
{
    Shelf shelf;
    loadWith(shelf, u"  a  "_s, u"used"_s, u"wins"_s);
    ASSERT_EQ(shelf.rows().size(), 40);
    run(shelf.load(true));
    EXPECT_EQ(sentQuery(), u"limit=40&offset=40&sort=wins&status=used&q=a"_s);
    EXPECT_EQ(shelf.rows().size(), shelf.total());
    EXPECT_GT(shelf.total(), 40);
    for (const SkillRow &row : shelf.rows())
        EXPECT_GT(row.reuse, 0);
}

// ---- what a reply does

struct ReplyCase
{
    const char *name;
    bool append;
    int status;
    QByteArray body;
    qsizetype rows; // held afterwards; 40 were held before
    qint64 total;
    QString failure;
};
class ShelfReply : public SkillShelfTest, public testing::WithParamInterface<ReplyCase>
{
};

TEST_P(ShelfReply, AppliesOrKeepsTheRows)
{
    const ReplyCase &row = GetParam();
    Shelf shelf;
    run(shelf.load(false));
    ASSERT_EQ(shelf.rows().size(), 40);
    ASSERT_EQ(shelf.total(), 60);
    standin().answer(listPath, row.status, row.body, "application/json", -1);
    run(shelf.load(row.append), std::chrono::milliseconds(8000));
    standin().clearScripts();
    EXPECT_FALSE(shelf.loading());
    EXPECT_EQ(shelf.rows().size(), row.rows);
    EXPECT_EQ(shelf.total(), row.total);
    EXPECT_EQ(shelf.failure(), row.failure);
}

INSTANTIATE_TEST_SUITE_P(Values, ShelfReply,
    testing::Values(ReplyCase {"appendAtItsOffset", true, 200,
                        R"({"total":61,"offset":40,"items":[{"id":"x"}]})", 41, 61, {}},
        ReplyCase {"appendAtAnotherOffsetDropped", true, 200,
            R"({"total":61,"offset":0,"items":[{"id":"x"}]})", 40, 60, {}},
        ReplyCase {
            "appendWithoutOffsetDropped", true, 200, R"({"total":61,"items":[{"id":"x"}]})", 40, 60, {}},
        ReplyCase {"freshWhateverItsOffset", false, 200,
            R"({"total":2,"offset":9,"items":[{"id":"x"},{"id":"y"}]})", 2, 2, {}},
        ReplyCase {"withoutTotalGivesZero", false, 200, R"({"items":[{"id":"x"}]})", 1, 0, {}},
        ReplyCase {
            "repeatedIdsKeptApart", false, 200, R"({"total":2,"items":[{"id":"x"},{"id":"x"}]})", 2, 2, {}},
        ReplyCase {"rowWithoutId", true, 200, R"({"total":61,"offset":40,"items":[{"title":"t"}]})", 40, 60,
            u"The server answered in an unexpected shape: missing items.0.id"_s},
        ReplyCase {"notAnObject", false, 200, R"([])", 40, 60,
            u"The server answered in an unexpected shape: the reply is not an object"_s},
        // Appends: a page never fetched before, so no cached copy stands in for the failure.
        ReplyCase {"failedWithoutReason", true, 502, {}, 40, 60, u"HTTP 502"_s},
        ReplyCase {"failedWithReason", true, 502, R"({"error":"Shelf is being rebuilt"})", 40, 60,
            u"Shelf is being rebuilt"_s},
        ReplyCase {"refusedSessionSaysNothing", true, 401, {}, 40, 60, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SkillShelfTest, SuccessAfterAFailureClearsTheText)
{
    Shelf shelf;
    standin().answer(listPath, 500, R"({"error":"Broken"})", "application/json", 1);
    run(shelf.load(false));
    EXPECT_EQ(shelf.failure(), u"Broken"_s);
    EXPECT_TRUE(shelf.rows().isEmpty());
    run(shelf.load(true)); // an append that succeeds clears it too
    EXPECT_TRUE(shelf.failure().isEmpty());
    EXPECT_EQ(shelf.rows().size(), 40);
}

// Two appends sent while 40 rows were held: the first to land moves the rows on, so the second,
// checked on arrival rather than on sending, no longer follows them.
TEST_F(SkillShelfTest, AppendCheckCountsTheRowsWhenTheReplyArrives)
{
    Shelf shelf;
    run(shelf.load(false));
    standin().delay(listPath, 250, 1);
    QCoro::Task<> slower = shelf.load(true);
    ASSERT_TRUE(waitUntil([&] { return standin().count(listPath) == 2; }));
    run(shelf.load(true));
    ASSERT_EQ(shelf.rows().size(), 60);
    run(std::move(slower));
    EXPECT_EQ(shelf.rows().size(), 60);
    EXPECT_EQ(standin().count(listPath), 3);
}

// ---- stale and cancelled loads

// The fault mended: an append for the old filters joined the new list when the new first page
// was as long as the old one.
TEST_F(SkillShelfTest, AppendForOldFiltersNeverJoinsTheNewList)
{
    Shelf shelf;
    run(shelf.load(false));
    standin().delay(listPath, 300, 1);
    QCoro::Task<> append = shelf.load(true);
    ASSERT_TRUE(waitUntil([&] { return standin().count(listPath) == 2; }));
    loadWith(shelf, {}, {}, u"title"_s);
    const QList<SkillRow> firstByName = shelf.rows();
    ASSERT_EQ(firstByName.size(), 40);
    QSignalSpy changes(&shelf, &Shelf::changed);
    run(std::move(append));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(shelf.rows(), firstByName);
    EXPECT_FALSE(shelf.loading());
}

struct StaleCase
{
    const char *name;
    std::function<void(Standin &)> script; // what the older request meets
};
class StaleLoad : public SkillShelfTest, public testing::WithParamInterface<StaleCase>
{
};

// A keystroke during a load: whatever the older load meets, the newer one's page is what shows,
// with no failure flashed in between.
TEST_P(StaleLoad, OvertakenLoadPublishesNothing)
{
    Shelf shelf;
    QStringList failures;
    QObject::connect(&shelf, &Shelf::changed, [&] {
        if (!shelf.failure().isEmpty())
            failures.append(shelf.failure());
    });
    GetParam().script(standin());
    standin().delay(listPath, 300, 1);
    QCoro::Task<> older = shelf.load(false);
    ASSERT_TRUE(waitUntil([&] { return standin().count(listPath) == 1; }));
    standin().clearScripts();
    loadWith(shelf, u"invoice"_s, {}, u"reuse"_s);
    const QList<SkillRow> found = shelf.rows();
    ASSERT_FALSE(found.isEmpty());
    run(std::move(older), std::chrono::milliseconds(8000));
    EXPECT_EQ(shelf.rows(), found);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u" | "_s).toStdString();
    EXPECT_TRUE(shelf.failure().isEmpty());
    EXPECT_FALSE(shelf.loading());
}

INSTANTIATE_TEST_SUITE_P(Values, StaleLoad,
    testing::Values(StaleCase {"olderSucceeds", [](Standin &) {}},
        StaleCase {"olderFails",
            [](Standin &s) { s.answer(listPath, 500, R"({"error":"Broken"})", "application/json", 1); }},
        StaleCase {"olderBadShape",
            [](Standin &s) { s.answer(listPath, 200, R"({"items":[{}]})", "application/json", 1); }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SkillShelfTest, CancelledLoadPublishesNothing)
{
    Shelf shelf;
    standin().answer(listPath, 500, R"({"error":"Broken"})", "application/json", 1);
    standin().delay(listPath, 200, 1);
    QCoro::Task<> load = shelf.load(false);
    EXPECT_TRUE(shelf.loading());
    ASSERT_TRUE(waitUntil([&] { return standin().count(listPath) == 1; }));
    shelf.cancel();
    EXPECT_FALSE(shelf.loading());
    QSignalSpy changes(&shelf, &Shelf::changed);
    run(std::move(load));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(shelf.rows().isEmpty());
    EXPECT_TRUE(shelf.failure().isEmpty());
}

TEST_F(SkillShelfTest, LoadingStaysUntilTheNewestLoadEnds)
{
    Shelf shelf;
    standin().delay(listPath, 100, 1);
    QCoro::Task<> older = shelf.load(false);
    ASSERT_TRUE(waitUntil([&] { return standin().count(listPath) == 1; }));
    standin().delay(listPath, 500, 1);
    shelf.setSort(u"title"_s);
    shelf.cancel();
    QCoro::Task<> newer = shelf.load(false);
    run(std::move(older));
    EXPECT_TRUE(shelf.loading());
    EXPECT_TRUE(shelf.rows().isEmpty()) << "the older load published";
    run(std::move(newer));
    EXPECT_FALSE(shelf.loading());
    EXPECT_EQ(shelf.rows().size(), 40);
}

// ---- the pause before a reload

struct PauseCase
{
    const char *name;
    std::function<void(Shelf &)> edits;
    int loads;
    QString sent; // the query of the one load
};
class ShelfPause : public SkillShelfTest, public testing::WithParamInterface<PauseCase>
{
};

TEST_P(ShelfPause, EditsInABurstLoadOnceAfterThePause)
{
    const PauseCase &row = GetParam();
    const ClockWatch waits;
    Shelf shelf;
    row.edits(shelf);
    // What is due is sent; then three pauses' worth of quiet on the app's clock, in which a load
    // more would have been sent.
    ASSERT_TRUE(waitUntil([&] { return standin().count(listPath) >= row.loads; }));
    const QList<double> paused = waits.seconds();
    quietAfter(standin(), 3 * 0.35);
    EXPECT_EQ(standin().count(listPath), row.loads);
    for (double wait : paused)
        EXPECT_DOUBLE_EQ(wait, 0.35);
    if (row.loads == 1) {
        EXPECT_EQ(sentQuery(), row.sent);
        ASSERT_TRUE(waitUntil([&] { return !shelf.loading(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ShelfPause,
    testing::Values(PauseCase {"fiveKeystrokes",
                        [](Shelf &s) {
                            for (const QString &text : {u"i"_s, u"in"_s, u"inv"_s, u"invo"_s, u"invoi"_s})
                                s.setQuery(text);
                        },
                        1, u"limit=40&offset=0&sort=reuse&q=invoi"_s},
        PauseCase {"searchStatusAndSort",
            [](Shelf &s) {
                s.setQuery(u"a"_s);
                s.setStatus(u"demoted"_s);
                s.setSort(u"title"_s);
            },
            1, u"limit=40&offset=0&sort=title&status=demoted&q=a"_s},
        PauseCase {"samePillTwice",
            [](Shelf &s) {
                s.setStatus(u"used"_s);
                s.setStatus(u"used"_s);
            },
            1, u"limit=40&offset=0&sort=reuse&status=used"_s},
        PauseCase {"sortAlreadyInUse", [](Shelf &s) { s.setSort(u"reuse"_s); }, 0, {}},
        PauseCase {"clearedSearch",
            [](Shelf &s) {
                s.setQuery(u"x"_s);
                s.setQuery({});
            },
            1, u"limit=40&offset=0&sort=reuse"_s},
        // Outer spaces still count as an edit, and load the same request.
        PauseCase {
            "outerSpaceOnly", [](Shelf &s) { s.setQuery(u" "_s); }, 1, u"limit=40&offset=0&sort=reuse"_s},
        PauseCase {"cancelledWhileWaiting",
            [](Shelf &s) {
                s.setQuery(u"x"_s);
                s.cancel();
            },
            0, {}},
        PauseCase {"appearing", [](Shelf &s) { s.reloadSoon(); }, 1, u"limit=40&offset=0&sort=reuse"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace skill_shelf_test
