#include <gtest/gtest.h>

#include <QSet>

#include "core/lang.h"
#include "core/word.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "net/api.h"
#include "support/decode_rows.h"
#include "support/standin_test.h"
#include "work/records/project_app_records.h"

using namespace Qt::StringLiterals;

namespace project_app_records_test_file {

namespace {

using AppCase = DecodeCase<ProjectAppResponse>;
// A row gives a name, the reply text, the expected failure and a check on the decoded value. Rows
// that expect a failure leave the check empty, and rows that expect success leave the failure
// empty.
class ProjectAppRows : public testing::TestWithParam<AppCase>
{
};

TEST_P(ProjectAppRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// A failure names its place as a dotted path in which a list element appears by its zero-based
// index: a numeric title on the first page gives "app.pages.0.title". A value of the wrong kind
// reads "is not" plus the expected kind, while an absent required key reads "missing". The closing
// lambda turns the row name into the test's suffix, so names must be unique and hold only letters,
// digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectAppRows,
    testing::Values(
        // A project without an app yet answers with no app, which is not a failure.
        AppCase {"emptyReplyIsNoApp", "{}", {}, [](const ProjectAppResponse &r) { EXPECT_FALSE(r.app); }},
        AppCase {"nullAppIsNoApp", R"({"app":null})", {},
            [](const ProjectAppResponse &r) { EXPECT_FALSE(r.app); }},
        AppCase {"emptyApp", R"({"app":{}})", {},
            [](const ProjectAppResponse &r) { EXPECT_EQ(r.app, ProjectApp {}); }},
        AppCase {"emptyPage", R"({"app":{"pages":[{}]}})", {},
            [](const ProjectAppResponse &r) {
                // ASSERT rather than EXPECT: it leaves the lambda on a wrong size, so the at(0)
                // below is not reached with an empty list.
                ASSERT_EQ(r.app->pages.size(), 1);
                const ProjectApp::Page &page = r.app->pages.at(0);
                // No key of a page is required: an empty object equals a default-built page, with
                // empty texts and a zero time.
                EXPECT_EQ(page, ProjectApp::Page {});
                EXPECT_TRUE(page.slug.isEmpty() && page.title.isEmpty() && page.bodyMd.isEmpty());
                EXPECT_EQ(page.updatedAt, 0);
                // The nested records are optional, so leaving out their keys leaves them unset
                // instead of giving default-built ones.
                EXPECT_FALSE(page.file || page.checklist || page.health);
            }},
        AppCase {"everyField",
            R"({"app":{"title":"Kitchen","subtitle":"Plans and photos","pages":[
                {"slug":"plan","title":"Plan","subtitle":"What we build","icon":"doc.text","body_md":"# Plan",
                 "updated_at":1765990000.5,"file":{"id":11,"name":"plan.pdf"}},
                {"slug":"legs","checklist":{"keys":["a"],"finished":{}}},
                {"slug":"sleep","health":{"connected":true,"week":{"workouts":3},"month":null,
                 "by_activity":[{"activity":"running","count":2}],"workouts":[{"uuid":"w1"},{}]}}],
                "gallery":{"title":"Photos","groups":[{"key":"before"}],"items":[{"id":3,"grp":"before"}]}}})",
            {},
            [](const ProjectAppResponse &r) {
                const ProjectApp &app = *r.app;
                EXPECT_EQ(app.title, u"Kitchen"_s);
                ASSERT_EQ(app.pages.size(), 3);
                EXPECT_EQ(app.pages.at(0).bodyMd, u"# Plan"_s);
                // A half is exact in binary floating point, so plain equality holds here and also
                // shows that the fraction survives decoding.
                EXPECT_EQ(app.pages.at(0).updatedAt, 1765990000.5);
                // The reply gives only id and name. The three values after them must come out as
                // defaults, which is why they are spelled out here.
                EXPECT_EQ(app.pages.at(0).file, (ProjectRow::File {11, u"plan.pdf"_s, {}, 0, {}}));
                EXPECT_EQ(app.pages.at(1).checklist->keys, QStringList {u"a"_s});
                // The reply holds "finished":{}, and an empty object still counts as present.
                EXPECT_TRUE(app.pages.at(1).checklist->finished);
                const HealthView &health = *app.pages.at(2).health;
                EXPECT_TRUE(health.connected);
                // The lines below dereference week, so the check must stop here if it is unset.
                ASSERT_TRUE(health.week);
                EXPECT_EQ(health.week->workouts, 3);
                // The week in the reply carries only workouts, so a figure that is left out reads
                // as 0 and does not fail the page.
                EXPECT_EQ(health.week->minutes, 0);
                // An explicit null reads the same as an absent window, unlike the empty object in
                // pageHealthEmptyIsZeros, which gives a summary that is present.
                EXPECT_FALSE(health.month);
                EXPECT_EQ(health.by_activity, (QList<HealthView::Activity> {{u"running"_s, 2, 0, 0}}));
                // The second workout is an empty object. It is kept as an entry rather than
                // dropped, so the size is 2.
                ASSERT_EQ(health.workouts.size(), 2);
                EXPECT_EQ(health.workouts.at(0).uuid, u"w1"_s);
                EXPECT_EQ(app.gallery->items.at(0).grp, u"before"_s);
            }},
        AppCase {
            "pagesAsObject", R"({"app":{"pages":{}}})", u"app.pages is not Array<ProjectApp.Page>"_s, {}},
        AppCase {"pageTitleAsNumber", R"({"app":{"pages":[{"title":1}]}})",
            u"app.pages.0.title is not String"_s, {}},
        AppCase {"pageFileWithoutId", R"({"app":{"pages":[{"file":{"name":"a.pdf"}}]}})",
            u"missing app.pages.0.file.id"_s, {}},
        AppCase {"pageHealthAsText", R"({"app":{"pages":[{"health":"good"}]}})",
            u"app.pages.0.health is not HealthView"_s, {}},
        AppCase {"pageHealthNullIsNone", R"({"app":{"pages":[{"health":null}]}})", {},
            [](const ProjectAppResponse &r) { EXPECT_FALSE(r.app->pages.at(0).health); }},
        AppCase {"pageHealthEmptyIsZeros", R"({"app":{"pages":[{"health":{}}]}})", {},
            [](const ProjectAppResponse &r) { EXPECT_EQ(r.app->pages.at(0).health, HealthView {}); }},
        // A summary that does not decode fails the page, however deep the wrong kind sits.
        AppCase {"pageHealthWeekAsList", R"({"app":{"pages":[{"health":{"week":[]}}]}})",
            u"app.pages.0.health.week is not HealthView.Window"_s, {}},
        AppCase {"pageHealthStreakAsText", R"({"app":{"pages":[{"health":{"streak":"3"}}]}})",
            u"app.pages.0.health.streak is not Double"_s, {}},
        AppCase {"pageHealthWorkoutAsNumber", R"({"app":{"pages":[{"health":{"workouts":[1]}}]}})",
            u"app.pages.0.health.workouts.0 is not HealthView.Workout"_s, {}},
        // One wrong kind deep in a checklist fails the whole app.
        AppCase {"checklistKeysAsText", R"({"app":{"pages":[{},{"checklist":{"keys":"a"}}]}})",
            u"app.pages.1.checklist.keys is not Array<String>"_s, {}},
        AppCase {"galleryAsList", R"({"app":{"gallery":[]}})", u"app.gallery is not ProjectGallery"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

using ChecklistReplyCase = DecodeCase<ProjectChecklistReply>;
// The reply has the checklist at its root, so failure paths here start at "checklist" and not at
// "app.pages".
class ChecklistReplyRows : public testing::TestWithParam<ChecklistReplyCase>
{
};

TEST_P(ChecklistReplyRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// A reply with only "ok" decodes and leaves the checklist unset. A checklist that carries nothing
// but "done" is enough, while text in its place fails the reply.
INSTANTIATE_TEST_SUITE_P(Rows, ChecklistReplyRows,
    testing::Values(ChecklistReplyCase {"noChecklist", R"({"ok":true})", {},
                        [](const ProjectChecklistReply &r) { EXPECT_FALSE(r.checklist); }},
        ChecklistReplyCase {"checklist", R"({"checklist":{"done":["a"]}})", {},
            [](const ProjectChecklistReply &r) { EXPECT_EQ(r.checklist->done, QStringList {u"a"_s}); }},
        ChecklistReplyCase {
            "checklistAsText", R"({"checklist":"a"})", u"checklist is not ProjectApp.Checklist"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

using GalleryCase = DecodeCase<ProjectGallery>;
// Decodes a gallery as the root of the reply, so paths start at "groups" or "items". The same
// record sits under "app.gallery" in the project app rows.
class GalleryRows : public testing::TestWithParam<GalleryCase>
{
};

TEST_P(GalleryRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// Values are not converted between kinds: "7" is no Int for a cover, 7.5 is no Int for an id, 1 is
// no Bool for a thumb and "0:31" is no Double for a duration. The path reaches into maps as well,
// where the key becomes a step, as in "groups.0.counts.short".
INSTANTIATE_TEST_SUITE_P(Rows, GalleryRows,
    testing::Values(
        GalleryCase {"empty", "{}", {}, [](const ProjectGallery &g) { EXPECT_EQ(g, ProjectGallery {}); }},
        GalleryCase {"everyFieldNull",
            R"({"title":null,"groups":[{"key":null,"title":null,"subtitle":null,"cover":null,"counts":null}],
                "items":[{"id":null,"grp":null,"kind":null,"title":null,"note":null,"status":null,
                    "duration":null,"thumb":null}]})",
            {},
            [](const ProjectGallery &g) {
                EXPECT_TRUE(g.title.isEmpty());
                // A shelf whose keys are all null equals a default-built one, and it still takes
                // its place in the list.
                EXPECT_EQ(g.groups, QList<ProjectGallery::Shelf> {ProjectGallery::Shelf {}});
                // Null leaves cover and counts unset. The row emptyCountsArePresent pins the other
                // side: an empty object gives a map that is present and has no entries.
                EXPECT_FALSE(g.groups.at(0).cover || g.groups.at(0).counts);
                EXPECT_EQ(g.items, QList<ProjectGallery::Item> {ProjectGallery::Item {}});
            }},
        GalleryCase {"everyField",
            R"({"title":"Deliverables","groups":[{"key":"reels","title":"Reels","subtitle":"For the launch",
                    "cover":7,"counts":{"short":2,"image":0}}],
                "items":[{"id":7,"grp":"reels","kind":"short","title":"Kitchen tour","note":"cut at 0:12",
                    "status":"approved","duration":31.5,"thumb":true,"url":"ignored"}]})",
            {},
            [](const ProjectGallery &g) {
                EXPECT_EQ(g.title, u"Deliverables"_s);
                const ProjectGallery::Shelf &shelf = g.groups.at(0);
                EXPECT_EQ(shelf.cover, 7);
                // The count of 0 for "image" must stay as an entry; dropping zeros would make the
                // maps differ.
                EXPECT_EQ(shelf.counts, (QMap<QString, qint64> {{u"short"_s, 2}, {u"image"_s, 0}}));
                // The item in the reply also has a "url" key, which the record does not hold. An
                // unknown key is passed over and does not fail the decode.
                EXPECT_EQ(g.items.at(0),
                    (ProjectGallery::Item {7, u"reels"_s, u"short"_s, u"Kitchen tour"_s, u"cut at 0:12"_s,
                        u"approved"_s, 31.5, true}));
            }},
        GalleryCase {"emptyCountsArePresent", R"({"groups":[{"counts":{}}]})", {},
            [](const ProjectGallery &g) { EXPECT_EQ(g.groups.at(0).counts, (QMap<QString, qint64> {})); }},
        GalleryCase {
            "groupsAsObject", R"({"groups":{}})", u"groups is not Array<ProjectGallery.Shelf>"_s, {}},
        GalleryCase {"coverAsText", R"({"groups":[{"cover":"7"}]})", u"groups.0.cover is not Int"_s, {}},
        GalleryCase {"countAsText", R"({"groups":[{"counts":{"short":"2"}}]})",
            u"groups.0.counts.short is not Int"_s, {}},
        GalleryCase {"itemIdWithFraction", R"({"items":[{"id":7.5}]})", u"items.0.id is not Int"_s, {}},
        GalleryCase {"itemThumbAsNumber", R"({"items":[{"thumb":1}]})", u"items.0.thumb is not Bool"_s, {}},
        GalleryCase {"itemDurationAsText", R"({"items":[{"duration":"0:31"}]})",
            u"items.0.duration is not Double"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// A report that is complete in itself. The last test wraps it in a page without categories, so the
// failure there can come only from the page and not from the report.
constexpr const char *oneReport = R"({"id":41,"section":"reports","category":"sales","title":"Leads",
    "body":"Two new","source":{"id":"auto-1","name":"Weekly","schedule":"Mondays"},"status":"new",
    "created_at":1765990000})";

using UpdatesCase = DecodeCase<UpdatesResponse>;
// Unlike the app and gallery records, these replies have many required keys, so several rows take
// one key away from an otherwise valid reply and expect its name back.
class UpdatesRows : public testing::TestWithParam<UpdatesCase>
{
};

TEST_P(UpdatesRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// Both lists are required even when empty, while next_before, project_id and action may be left
// out. At the root the path before the dot is empty, hence "missing .categories" against "missing
// updates.0.title" further in. Null for a required list has its own wording, "is null, expected",
// which keeps it apart from an absent key.
INSTANTIATE_TEST_SUITE_P(Rows, UpdatesRows,
    testing::Values(UpdatesCase {"noNextPage", R"({"updates":[],"categories":[]})", {},
                        [](const UpdatesResponse &r) { EXPECT_EQ(r, UpdatesResponse {}); }},
        UpdatesCase {"nextPage", R"({"updates":[],"categories":["sales"],"next_before":36})", {},
            [](const UpdatesResponse &r) { EXPECT_EQ(r.nextBefore, 36); }},
        UpdatesCase {"withoutCategories", R"({"updates":[]})", u"missing .categories"_s, {}},
        UpdatesCase {"withoutUpdates", R"({"categories":[]})", u"missing .updates"_s, {}},
        UpdatesCase {"nullCategories", R"({"updates":[],"categories":null})",
            u"categories is null, expected Array<String>"_s, {}},
        UpdatesCase {"reportWithoutAction",
            R"({"categories":[],"updates":[{"id":41,"section":"reports","category":"sales","title":"Leads",
                "body":"Two new","source":{"id":"auto-1","name":"Weekly","schedule":"Mondays"},
                "project_id":null,"status":"new","created_at":1765990000}]})",
            {},
            [](const UpdatesResponse &r) {
                const UpdateReport &report = r.updates.at(0);
                EXPECT_EQ(report.source, (UpdateReport::Source {u"auto-1"_s, u"Weekly"_s, u"Mondays"_s}));
                // The reply spells out "project_id":null, which must read as no project rather
                // than as project 0.
                EXPECT_FALSE(report.projectId);
                EXPECT_FALSE(report.action);
                // The reply writes the time as a whole number, and it is accepted where the record
                // holds a floating-point value.
                EXPECT_EQ(report.createdAt, 1765990000.0);
            }},
        UpdatesCase {"reportWithDecidedAction",
            R"({"categories":[],"updates":[{"id":40,"section":"s","category":"finance","title":"t","body":"b",
                "source":{"id":"i","name":"n","schedule":""},"project_id":41,"status":"new","created_at":0,
                "action":{"kind":"workspace_approval","id":"wa-1","state":"approved","decided_at":1765990001.5,
                    "member":"rina"}}]})",
            {},
            [](const UpdatesResponse &r) {
                EXPECT_EQ(r.updates.at(0).projectId, 41);
                // A decided action carries the time and the member besides kind, id and state.
                // Those two may be left out, as the UpdateDecidedReply test shows, but state may
                // not.
                EXPECT_EQ(r.updates.at(0).action,
                    (UpdateReport::Action {
                        u"workspace_approval"_s, u"wa-1"_s, u"approved"_s, 1765990001.5, u"rina"_s}));
            }},
        UpdatesCase {"reportWithoutTitle",
            R"({"categories":[],"updates":[{"id":1,"section":"s","category":"c","body":"b",
                "source":{"id":"i","name":"n","schedule":""},"status":"new","created_at":0}]})",
            u"missing updates.0.title"_s, {}},
        UpdatesCase {"sourceWithoutSchedule",
            R"({"categories":[],"updates":[{"id":1,"section":"s","category":"c","title":"t","body":"b",
                "source":{"id":"i","name":"n"},"status":"new","created_at":0}]})",
            u"missing updates.0.source.schedule"_s, {}},
        UpdatesCase {"actionWithoutState",
            R"({"categories":[],"updates":[{"id":1,"section":"s","category":"c","title":"t","body":"b",
                "source":{"id":"i","name":"n","schedule":""},"status":"new","created_at":0,
                "action":{"kind":"k","id":"a"}}]})",
            u"missing updates.0.action.state"_s, {}},
        UpdatesCase {"idAsText",
            R"({"categories":[],"updates":[{"id":"1","section":"s","category":"c","title":"t","body":"b",
                "source":{"id":"i","name":"n","schedule":""},"status":"new","created_at":0}]})",
            u"updates.0.id is not Int"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// Pages are told apart by value, their Health summary included: an absent summary and an empty
// one differ, and 0 and -0 are the same figure.
TEST(ProjectAppPageHash, FollowsTheHealthSummary)
{
    // Five pages, most of them built by copying an earlier one and changing a single aspect, so
    // that a difference in hash can be traced to that aspect.
    ProjectApp::Page none;
    ProjectApp::Page empty;
    empty.health = HealthView {};
    ProjectApp::Page zero = empty;
    // What sets zero apart from empty is that the week is present at all, even with no energy
    // figure in it.
    zero.health->week = HealthView::Window();
    zero.health->week->kcal = 0.0;
    ProjectApp::Page minusZero = zero;
    // 0.0 and -0.0 compare equal but have different bits. A hash taken over the raw bits would
    // part two equal pages.
    minusZero.health->week->kcal = -0.0;
    ProjectApp::Page ran = empty;
    ran.health->workouts = {HealthView::Workout()};
    ran.health->workouts[0].uuid = u"w1"_s;
    // Unequal values are allowed to share a hash, so the NE lines ask for more than correctness
    // needs: they show that the summary really feeds the hash.
    EXPECT_NE(qHash(none), qHash(empty));
    EXPECT_NE(qHash(empty), qHash(zero));
    EXPECT_EQ(zero, minusZero);
    // This one is a hard rule. A QSet looks up by hash first, so equal pages with different hashes
    // could both end up in the set.
    EXPECT_EQ(qHash(zero), qHash(minusZero));
    EXPECT_NE(qHash(empty), qHash(ran));
    // Five pages go in and four remain, because zero and minusZero are one value.
    EXPECT_EQ(QSet<ProjectApp::Page>({none, empty, zero, minusZero, ran}).size(), 4);
}

// An acknowledgement alone is not enough: without the action the reply fails to decode. An action
// with only kind, id and state is accepted.
TEST(UpdateDecidedReply, NeedsItsAction)
{
    EXPECT_EQ(failureOf<UpdateDecided>(R"({"ok":true})"), u"missing .action"_s);
    EXPECT_EQ(
        decodeReply<UpdateDecided>(R"({"action":{"kind":"k","id":"a","state":"declined"}})").action.state,
        u"declined"_s);
}

// One category key with the name expected for it in each of the three interface languages.
struct CategoryCase
{
    const char *name;
    QString category;
    QString english;
    QString hebrew;
    QString russian;
};
class CategoryName : public testing::TestWithParam<CategoryCase>
{
protected:
    // The language outlives the test that sets it. TearDown runs even after a failed assertion, so
    // a test left in Russian cannot change the outcome of the next one.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

// The name is looked up afresh after each switch, because it follows the language that is current
// at the moment of the call.
TEST_P(CategoryName, ComparesTheKeyExactly)
{
    L::setCurrent(L::Language::En);
    EXPECT_EQ(UpdateReport::categoryName(GetParam().category), GetParam().english);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(UpdateReport::categoryName(GetParam().category), GetParam().hebrew);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(UpdateReport::categoryName(GetParam().category), GetParam().russian);
}

// Nine keys have names of their own, and the other rows fall back to "General". The match neither
// folds case nor trims: "Marketing" and " sales" both miss, although "marketing" and "sales" are
// known. An empty key takes the fallback too.
INSTANTIATE_TEST_SUITE_P(Rows, CategoryName,
    testing::Values(CategoryCase {"marketing", u"marketing"_s, u"Marketing"_s, u"שיווק"_s, u"Маркетинг"_s},
        CategoryCase {"sales", u"sales"_s, u"Sales"_s, u"מכירות"_s, u"Продажи"_s},
        CategoryCase {"content", u"content"_s, u"Content"_s, u"תוכן"_s, u"Контент"_s},
        CategoryCase {"health", u"health"_s, u"Health"_s, u"בריאות"_s, u"Здоровье"_s},
        CategoryCase {"finance", u"finance"_s, u"Finance"_s, u"כספים"_s, u"Финансы"_s},
        CategoryCase {"reminders", u"reminders"_s, u"Reminders"_s, u"תזכורות"_s, u"Напоминания"_s},
        CategoryCase {"briefings", u"briefings"_s, u"Briefings"_s, u"סיכומים"_s, u"Сводки"_s},
        CategoryCase {"system", u"system"_s, u"System"_s, u"מערכת"_s, u"Система"_s},
        CategoryCase {"projectProgress", u"project_progress"_s, u"Progress"_s, u"התקדמות"_s, u"Прогресс"_s},
        CategoryCase {"capitalisedIsOther", u"Marketing"_s, u"General"_s, u"כללי"_s, u"Общее"_s},
        CategoryCase {"upperCaseIsOther", u"PROJECT_PROGRESS"_s, u"General"_s, u"כללי"_s, u"Общее"_s},
        CategoryCase {"spacedIsOther", u" sales"_s, u"General"_s, u"כללי"_s, u"Общее"_s},
        CategoryCase {"emptyIsOther", {}, u"General"_s, u"כללי"_s, u"Общее"_s},
        CategoryCase {"unknown", u"general"_s, u"General"_s, u"כללי"_s, u"Общее"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A report's state, the language to show it in, and the label, colour and symbol expected for it.
struct VerdictCase
{
    const char *name;
    L::Language language;
    QString state;
    // Empty: the state word as the interface translates it.
    QString label;
    // A function rather than a finished colour: the rows are built before the test bodies run, and
    // the dim tone belongs to whichever skin is current when the test asks.
    Tone (*tone)();
    QString symbol;
};
class UpdateVerdict : public testing::TestWithParam<VerdictCase>
{
protected:
    // Rows switch to Hebrew or Russian, so English is restored for the tests that follow.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(UpdateVerdict, GivesLabelColourAndSymbol)
{
    const VerdictCase &row = GetParam();
    // Must come before both the verdict and Word::of below, since the two labels can match only if
    // they are made in the same language.
    L::setCurrent(row.language);
    const UpdateReport::Verdict verdict = UpdateReport::verdict(row.state);
    // An approved or declined row spells its label out. A pending row leaves it empty, so the
    // expected text is worked out here from the state word.
    EXPECT_EQ(verdict.label, row.label.isEmpty() ? Word::of(row.state) : row.label);
    EXPECT_EQ(verdict.tone, row.tone());
    EXPECT_EQ(verdict.symbol, row.symbol);
}

Tone green()
{
    return Ink::green();
}
Tone pink()
{
    return Ink::pink();
}
// Reads the current skin at each call, so the expected value follows the skin that is in force
// while the test runs.
Tone dim()
{
    return Skins::current().dim;
}

// Only the exact words "approved" and "declined" get a colour and a symbol of their own. The other
// states tried here, the empty one included, share the dim tone and the clock.
INSTANTIATE_TEST_SUITE_P(Rows, UpdateVerdict,
    testing::Values(VerdictCase {"approved", L::Language::En, u"approved"_s, u"Approved"_s, green,
                        u"checkmark.circle.fill"_s},
        VerdictCase {
            "approvedHebrew", L::Language::He, u"approved"_s, u"אושר"_s, green, u"checkmark.circle.fill"_s},
        VerdictCase {"approvedRussian", L::Language::Ru, u"approved"_s, u"Одобрено"_s, green,
            u"checkmark.circle.fill"_s},
        VerdictCase {"declined", L::Language::En, u"declined"_s, u"Declined"_s, pink, u"xmark.circle.fill"_s},
        VerdictCase {
            "declinedRussian", L::Language::Ru, u"declined"_s, u"Отклонено"_s, pink, u"xmark.circle.fill"_s},
        VerdictCase {"pending", L::Language::En, u"pending"_s, {}, dim, u"clock"_s},
        VerdictCase {"pendingHebrew", L::Language::He, u"pending"_s, {}, dim, u"clock"_s},
        // Compared exactly: a capitalised word is some other state.
        VerdictCase {"capitalisedApproved", L::Language::En, u"Approved"_s, {}, dim, u"clock"_s},
        VerdictCase {"empty", L::Language::En, {}, {}, dim, u"clock"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// One report fetched by id through the page of older reports, against the stand-in.
struct FetchCase
{
    const char *name;
    qint64 id;
    // Pinned as the page's answer; null for the stand-in's own reports.
    const char *page;
    // The "before" value the request must carry. It is text because the successor of the largest
    // id, 9223372036854775808, does not fit in a qint64.
    QString before;
    // The id of the report that must come back, or nullopt when the page does not hold the one
    // asked for.
    std::optional<qint64> found;
};
// StandinTest is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second testing::Test base.
class UpdateFetch : public StandinTest, public testing::WithParamInterface<FetchCase>
{
};

// A single report is reached through the paged list: fetch asks for one report older than id + 1.
// For id 41 that is limit=1 and before=42, so report 41 comes first if it exists.
TEST_P(UpdateFetch, AsksForTheNextIdAndFindsTheReport)
{
    const FetchCase &row = GetParam();
    signIn();
    if (row.page)
        standin().setPage(u"webapi/updates"_s, row.page);

    const std::optional<UpdateReport> report = run(UpdateReport::fetch(row.id));

    // Read after the fetch has finished, so the last request seen on this path is the one it made.
    const Standin::Seen seen = standin().last(u"webapi/updates"_s);
    EXPECT_EQ(seen.queryItem(u"limit"_s), u"1"_s);
    EXPECT_EQ(seen.queryItem(u"before"_s), row.before);
    // Reduces the result to an optional id, so that one comparison covers both finding the report
    // and finding none.
    EXPECT_EQ(report ? std::optional<qint64>(report->id) : std::nullopt, row.found);
}

// In onlyAnOlderReport, 41 is asked for and the page answers with 40. The list gives the nearest
// older report when the wanted one is gone, so fetch must compare the id and return nothing
// instead of handing back the wrong report.
INSTANTIATE_TEST_SUITE_P(Rows, UpdateFetch,
    testing::Values(FetchCase {"demoReport", 41, nullptr, u"42"_s, 41},
        FetchCase {"decidedDemoReport", 40, nullptr, u"41"_s, 40},
        FetchCase {"onlyAnOlderReport", 41,
            R"({"categories":[],"updates":[{"id":40,"section":"s","category":"c","title":"t","body":"b",
                "source":{"id":"i","name":"n","schedule":""},"status":"new","created_at":0}]})",
            u"42"_s, std::nullopt},
        FetchCase {"emptyPage", 41, R"({"categories":[],"updates":[]})", u"42"_s, std::nullopt},
        // The largest id's successor does not fit in 64 signed bits; it is asked for all the same.
        FetchCase {"largestId", 9223372036854775807, nullptr, u"9223372036854775808"_s, std::nullopt},
        FetchCase {"largestIdPresent", 9223372036854775807,
            R"({"categories":[],"updates":[{"id":9223372036854775807,"section":"s","category":"c","title":"t",
                "body":"b","source":{"id":"i","name":"n","schedule":""},"status":"new","created_at":0}]})",
            u"9223372036854775808"_s, 9223372036854775807}),
    [](const auto &row) { return std::string(row.param.name); });

// Not finding a report gives an empty result, as the rows above show, but a refused or malformed
// page must throw, so a caller can tell the two apart.
TEST_F(StandinTest, UpdateFetchThrowsAFailedPageAndAnUndecodableOne)
{
    signIn();
    standin().answer(u"webapi/updates"_s, 500, R"({"detail":"Reports are resting"})", "application/json", 1);
    // Written out instead of EXPECT_THROW because the text of the caught failure is examined as
    // well.
    try {
        run(UpdateReport::fetch(41));
        // Reached only if the fetch returns normally; without this line the test would pass when
        // nothing is thrown.
        ADD_FAILURE() << "a refused page gave a value";
    } catch (const API::Failed &failed) {
        // The message shown comes from "detail" in the body of the 500 answer.
        EXPECT_EQ(failed.text(), u"Reports are resting"_s);
    }

    // A page without its categories fails as a whole, even though it holds the report.
    standin().setPage(u"webapi/updates"_s, QByteArray(R"({"updates":[)") + oneReport + "]}");
    // The server answered this time, so the error is the decoder's own type and not API::Failed.
    EXPECT_THROW(run(UpdateReport::fetch(41)), Decode::Error);
}

} // namespace

} // namespace project_app_records_test_file
