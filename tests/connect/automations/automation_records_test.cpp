/*
 * Checks how the JSON replies for the automations feed and the automations archive decode into
 * records, and which error text a malformed reply gives. Each row pairs a reply with either an
 * expected error or a function that inspects the decoded value, and checkDecodeRow runs it. The
 * feed insists on its four main lists and treats the rest of the top level as optional, while the
 * archive accepts a reply without its list. Both compare sparse rows with records built by withId.
 */
#include <QByteArray>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "connect/automations/automation_records.h"
#include "support/decode_rows.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// The four lists the main reply must always carry, to build replies on.
#define LISTS R"("automations":[],"schedules":[],"one_offs":[],"recommendations":[])"

// A row with only its id, every other field at its fallback or absent.
template <typename Row, typename Id> Row withId(Id id)
{
    // Every member but the id keeps the default its struct declares, so comparing with this record
    // ties the decoder's fallbacks to those defaults. Change a default in only one of the two
    // places and the sparse-row cases fail. Row must be named by the caller; Id is deduced, a
    // whole number for Auto and text for the others.
    Row row;
    row.id = id;
    return row;
}

using FeedCase = DecodeCase<AutomationsFeed>;
// JSON types are not converted into one another. The text "20" is no Int, "true" and 0 are no
// Bool, 7.5 is no Int, and a numeric run_at is not turned into text.
class AutomationsFeedRows : public testing::TestWithParam<FeedCase>
{
};

// Error texts give the path to the bad value, with list positions counted from zero: a bad
// run_count in the second automation is reported at automations.1.run_count. A missing key
// directly in the reply is written with a leading dot, as in ".one_offs", while a nested one has
// none, as in "automations.0.id". Where a list was expected, the text also names its element type.
TEST_P(AutomationsFeedRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// LISTS holds the four lists without braces, so a row adds "{" and "}" itself, and any extra field
// starts with a comma; the compiler joins the adjacent literals into one reply. Rows that break
// one of the four lists spell the whole reply out instead. In each row an empty error goes with a
// check function, and an expected error goes with an empty one. Row names become test names, so
// they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, AutomationsFeedRows,
    testing::Values(FeedCase {"emptyLists", "{" LISTS "}", {},
                        [](const AutomationsFeed &feed) { EXPECT_EQ(feed, AutomationsFeed {}); }},
        FeedCase {"oneOffsMissing", R"({"automations":[],"schedules":[],"recommendations":[]})",
            u"missing .one_offs"_s, {}},
        FeedCase {"oneOffsNull", R"({"automations":[],"schedules":[],"one_offs":null,"recommendations":[]})",
            u"one_offs is null, expected Array<AutomationsView.Feed_.OneOff>"_s, {}},
        FeedCase {"automationsMissing", R"({"schedules":[],"one_offs":[],"recommendations":[]})",
            u"missing .automations"_s, {}},
        // Absent and empty differ: only a list, even an empty one, brings the System tab.
        FeedCase {"systemAutomationsEmpty", "{" LISTS R"(,"system_automations":[]})", {},
            [](const AutomationsFeed &feed) {
                // A fatal check, because the next line dereferences the optional. It returns from
                // this lambda only, not from the test that called it.
                ASSERT_TRUE(feed.systemAutomations);
                EXPECT_TRUE(feed.systemAutomations->isEmpty());
            }},
        FeedCase {"systemAutomationsNull", "{" LISTS R"(,"system_automations":null,"quota":null})", {},
            [](const AutomationsFeed &feed) {
                // For these optional fields null means the same as absent, unlike one_offs, where
                // null fails the whole reply.
                EXPECT_FALSE(feed.systemAutomations);
                EXPECT_FALSE(feed.quota);
            }},
        FeedCase {"quotaAndUsed", "{" LISTS R"(,"quota":20,"used":3})", {},
            [](const AutomationsFeed &feed) {
                // Comparing straight with a number also covers absence, since an empty optional
                // equals no value.
                EXPECT_EQ(feed.quota, 20);
                EXPECT_EQ(feed.used, 3);
            }},
        FeedCase {"everyField",
            R"({"automations":[{"id":7,"title":"Digest","description":"Daily","app_name":"Mail",
                    "schedule_display":"Every day","run_count":12,"trigger_text":"At 8","action_text":"Send",
                    "later":1}],
                "schedules":[{"id":"s 1","name":"Backup","category_label":"Ops","schedule":"Nightly",
                    "enabled":true,"run_count":4,"next_run_at":"2026-03-01T09:30:00Z","last_status":"ok",
                    "editable":false,"expires_at":"2026-04-01T00:00:00Z","edit_note":"Ask the admin"}],
                "one_offs":[{"id":"o1","name":"Remind","run_at":"2026-03-02T10:00:00.5Z","state":"cancelled",
                    "last_status":"failed","enabled":true,"expires_at":"2026-03-03T00:00:00Z"}],
                "recommendations":[{"id":"r1","title":"Watch","description":"Keep an eye","impact":"high",
                    "trigger":"New mail","action":"Summarise","apps":[{"slug":"gmail","name":"Gmail","x":1}]}],
                "system_automations":[{"id":"j1","name":"גיבוי","name_en":"Backup","schedule":"לילי",
                    "schedule_en":"Nightly","enabled":true,"next_run_at":"2026-03-01T02:00:00Z",
                    "last_run_at":"2026-02-28T02:00:00Z","last_status":"ok","action":"מגבה","action_en":"Backs up",
                    "ready_day":"2026-02-28","ready_today":false,"error":"disk full","edit_note":"Fixed"}]})",
            {},
            [](const AutomationsFeed &feed) {
                // The size is settled first because at(0) on an empty list is out of range.
                ASSERT_EQ(feed.automations.size(), 1);
                // The values are matched by position, so they must follow the order in which the
                // struct declares its members. The reply also carries a key "later" that no member
                // takes: unknown keys are ignored and do not fail the decode.
                EXPECT_EQ(feed.automations.at(0),
                    (AutomationsFeed::Auto {
                        7, u"Digest"_s, u"Daily"_s, u"Mail"_s, u"Every day"_s, 12, u"At 8"_s, u"Send"_s}));
                ASSERT_EQ(feed.schedules.size(), 1);
                // The text values in this row all differ, so a decoder that mixed up two fields,
                // such as next_run_at and expires_at, would be caught. The space in the id "s 1"
                // has to survive as well.
                EXPECT_EQ(feed.schedules.at(0),
                    (AutomationsFeed::Schedule {u"s 1"_s, u"Backup"_s, u"Ops"_s, u"Nightly"_s, true, 4,
                        u"2026-03-01T09:30:00Z"_s, u"ok"_s, false, u"2026-04-01T00:00:00Z"_s,
                        u"Ask the admin"_s}));
                ASSERT_EQ(feed.oneOffs.size(), 1);
                // Fields are stored as sent, without being reconciled: a cancelled one-off can
                // still be enabled and have a failed last run. Its run time stays text, so the
                // short fraction in "10:00:00.5Z" is kept.
                EXPECT_EQ(feed.oneOffs.at(0),
                    (AutomationsFeed::OneOff {u"o1"_s, u"Remind"_s, u"2026-03-02T10:00:00.5Z"_s,
                        u"cancelled"_s, u"failed"_s, true, u"2026-03-03T00:00:00Z"_s}));
                ASSERT_EQ(feed.recommendations.size(), 1);
                // The nested app carries an unknown key too, which is dropped just as it is at row
                // level.
                EXPECT_EQ(feed.recommendations.at(0),
                    (AutomationsFeed::Recommendation {u"r1"_s, u"Watch"_s, u"Keep an eye"_s, u"high"_s,
                        u"New mail"_s, u"Summarise"_s, {AutomationsFeed::App {u"gmail"_s, u"Gmail"_s}}}));
                ASSERT_TRUE(feed.systemAutomations);
                ASSERT_EQ(feed.systemAutomations->size(), 1);
                // Local and English wording sit in separate members, and the decoder keeps both
                // without choosing between them. The ready_day value is a plain date with no time
                // and stays text.
                EXPECT_EQ(feed.systemAutomations->at(0),
                    (AutomationsFeed::SystemJob {u"j1"_s, u"גיבוי"_s, u"Backup"_s, u"לילי"_s, u"Nightly"_s,
                        true, u"2026-03-01T02:00:00Z"_s, u"2026-02-28T02:00:00Z"_s, u"ok"_s, u"מגבה"_s,
                        u"Backs up"_s, u"2026-02-28"_s, false, u"disk full"_s, u"Fixed"_s}));
            }},
        // Lenient fields take their fallbacks; optional ones stay absent.
        FeedCase {"rowsWithOnlyIds",
            R"({"automations":[{"id":7}],"schedules":[{"id":"s1"}],"one_offs":[{"id":"o1"}],
                "recommendations":[{"id":"r1"}],"system_automations":[{"id":"j1"}]})",
            {},
            [](const AutomationsFeed &feed) {
                // These at(0) calls have no size check before them, so they rely on the reply
                // above holding one row in each list.
                EXPECT_EQ(feed.automations.at(0), withId<AutomationsFeed::Auto>(7));
                EXPECT_EQ(feed.schedules.at(0), withId<AutomationsFeed::Schedule>(u"s1"_s));
                EXPECT_EQ(feed.oneOffs.at(0), withId<AutomationsFeed::OneOff>(u"o1"_s));
                EXPECT_EQ(feed.recommendations.at(0), withId<AutomationsFeed::Recommendation>(u"r1"_s));
                EXPECT_EQ(feed.systemAutomations->at(0), withId<AutomationsFeed::SystemJob>(u"j1"_s));
            }},
        FeedCase {"rowsWithEveryFieldNull",
            R"({"automations":[{"id":7,"title":null,"description":null,"app_name":null,"schedule_display":null,
                    "run_count":null,"trigger_text":null,"action_text":null}],
                "schedules":[{"id":"s1","name":null,"category_label":null,"schedule":null,"enabled":null,
                    "run_count":null,"next_run_at":null,"last_status":null,"editable":null,"expires_at":null,
                    "edit_note":null}],
                "one_offs":[{"id":"o1","name":null,"run_at":null,"state":null,"last_status":null,
                    "enabled":null,"expires_at":null}],
                "recommendations":[{"id":"r1","title":null,"description":null,"impact":null,"trigger":null,
                    "action":null,"apps":null}],
                "system_automations":[{"id":"j1","name":null,"name_en":null,"schedule":null,
                    "schedule_en":null,"enabled":null,"next_run_at":null,"last_run_at":null,"last_status":null,
                    "action":null,"action_en":null,"ready_day":null,"ready_today":null,"error":null,
                    "edit_note":null}],
                "quota":null,"used":null})",
            {},
            [](const AutomationsFeed &feed) {
                // The expected records are the same as for rows with only ids: an explicit null
                // and a missing key must give the same result. The id is the exception, since null
                // there is an error.
                EXPECT_EQ(feed.automations.at(0), withId<AutomationsFeed::Auto>(7));
                EXPECT_EQ(feed.schedules.at(0), withId<AutomationsFeed::Schedule>(u"s1"_s));
                EXPECT_EQ(feed.oneOffs.at(0), withId<AutomationsFeed::OneOff>(u"o1"_s));
                EXPECT_EQ(feed.recommendations.at(0), withId<AutomationsFeed::Recommendation>(u"r1"_s));
                EXPECT_EQ(feed.systemAutomations->at(0), withId<AutomationsFeed::SystemJob>(u"j1"_s));
            }},
        FeedCase {"recommendationAppWithNothing",
            "{"
            R"("automations":[],"schedules":[],"one_offs":[],
                "recommendations":[{"id":"r1","apps":[{}, {"slug":null,"name":null}]}]})",
            {},
            [](const AutomationsFeed &feed) {
                // An app has no required field, so both {} and one with null members decode to a
                // default App. The two entries are kept, neither dropped nor merged.
                const QList<AutomationsFeed::App> bare {{}, {}};
                EXPECT_EQ(feed.recommendations.at(0).apps, bare);
            }},
        // Own ids are whole numbers; every other id is text.
        FeedCase {"ownIdAsText",
            R"({"automations":[{"id":"7"}],"schedules":[],"one_offs":[],"recommendations":[]})",
            u"automations.0.id is not Int"_s, {}},
        FeedCase {"ownIdFractional",
            R"({"automations":[{"id":7.5}],"schedules":[],"one_offs":[],"recommendations":[]})",
            u"automations.0.id is not Int"_s, {}},
        FeedCase {"ownIdMissing",
            R"({"automations":[{"title":"x"}],"schedules":[],"one_offs":[],"recommendations":[]})",
            u"missing automations.0.id"_s, {}},
        FeedCase {"scheduleIdAsNumber",
            R"({"automations":[],"schedules":[{"id":3}],"one_offs":[],"recommendations":[]})",
            u"schedules.0.id is not String"_s, {}},
        FeedCase {"oneOffIdNull",
            R"({"automations":[],"schedules":[],"one_offs":[{"id":null}],"recommendations":[]})",
            u"one_offs.0.id is null, expected String"_s, {}},
        FeedCase {"recommendationIdAsNumber",
            R"({"automations":[],"schedules":[],"one_offs":[],"recommendations":[{"id":1}]})",
            u"recommendations.0.id is not String"_s, {}},
        FeedCase {"systemJobIdMissing", "{" LISTS R"(,"system_automations":[{"name":"x"}]})",
            u"missing system_automations.0.id"_s, {}},
        // One bad row fails the whole reply, not just itself.
        FeedCase {"secondRowBad",
            R"({"automations":[{"id":1},{"id":2,"run_count":"3"}],"schedules":[],"one_offs":[],"recommendations":[]})",
            u"automations.1.run_count is not Int"_s, {}},
        FeedCase {"enabledAsText",
            R"({"automations":[],"schedules":[{"id":"s1","enabled":"true"}],"one_offs":[],"recommendations":[]})",
            u"schedules.0.enabled is not Bool"_s, {}},
        FeedCase {"editableAsNumber",
            R"({"automations":[],"schedules":[{"id":"s1","editable":0}],"one_offs":[],"recommendations":[]})",
            u"schedules.0.editable is not Bool"_s, {}},
        FeedCase {"scheduleRunCountAsText",
            R"({"automations":[],"schedules":[{"id":"s1","run_count":"4"}],"one_offs":[],"recommendations":[]})",
            u"schedules.0.run_count is not Int"_s, {}},
        FeedCase {"readyTodayAsText", "{" LISTS R"(,"system_automations":[{"id":"j1","ready_today":"yes"}]})",
            u"system_automations.0.ready_today is not Bool"_s, {}},
        FeedCase {"quotaAsText", "{" LISTS R"(,"quota":"20"})", u"quota is not Int"_s, {}},
        FeedCase {"runAtAsNumber",
            R"({"automations":[],"schedules":[],"one_offs":[{"id":"o1","run_at":1767225600}],"recommendations":[]})",
            u"one_offs.0.run_at is not String"_s, {}},
        FeedCase {"appsAsObject",
            R"({"automations":[],"schedules":[],"one_offs":[],"recommendations":[{"id":"r1","apps":{}}]})",
            u"recommendations.0.apps is not Array<AutomationsView.Feed_.App>"_s, {}},
        FeedCase {"systemAutomationsAsObject", "{" LISTS R"(,"system_automations":{}})",
            u"system_automations is not Array<AutomationsView.Feed_.SystemJob>"_s, {}},
        FeedCase {"replyAsList", "[]", u"the reply is not an object"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

using ArchiveCase = DecodeCase<AutomationsArchive>;
// The archive has its own reply type, but its rows run through the same checkDecodeRow as the
// feed's.
class AutomationsArchiveRows : public testing::TestWithParam<ArchiveCase>
{
};

TEST_P(AutomationsArchiveRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// Here the list itself is lenient: a missing or null "archive" gives an empty list, where the feed
// would report its main lists as missing or null. Leniency stops at the wrong type, so an object
// in place of the list still fails, as does a numeric id or reason.
INSTANTIATE_TEST_SUITE_P(Rows, AutomationsArchiveRows,
    testing::Values(ArchiveCase {"empty", "{}", {},
                        [](const AutomationsArchive &a) { EXPECT_TRUE(a.archive.isEmpty()); }},
        ArchiveCase {"null", R"({"archive":null})", {},
            [](const AutomationsArchive &a) { EXPECT_TRUE(a.archive.isEmpty()); }},
        ArchiveCase {"everyField",
            R"({"archive":[{"id":"a1","name":"Old","schedule":"Weekly","archive_reason":"expired",
                "archived_at":"2026-01-05T10:00:00Z","last_run_at":"2026-01-04T10:00:00Z","last_status":"ok"},
                {"id":"a2"}]})",
            {},
            [](const AutomationsArchive &a) {
                ASSERT_EQ(a.archive.size(), 2);
                // Matched by position again: archived_at comes before last_run_at, and the two
                // stamps differ by a day so that a swap shows.
                EXPECT_EQ(a.archive.at(0),
                    (AutomationsArchive::Row {u"a1"_s, u"Old"_s, u"Weekly"_s, u"expired"_s,
                        u"2026-01-05T10:00:00Z"_s, u"2026-01-04T10:00:00Z"_s, u"ok"_s}));
                // A sparse row beside a full one must get plain defaults, with nothing carried
                // over from the row before it.
                EXPECT_EQ(a.archive.at(1), withId<AutomationsArchive::Row>(u"a2"_s));
            }},
        ArchiveCase {"fieldsNull",
            R"({"archive":[{"id":"a1","name":null,"schedule":null,"archive_reason":null,"archived_at":null,
                "last_run_at":null,"last_status":null}]})",
            {},
            [](const AutomationsArchive &a) {
                // Even archive_reason may be null; the id is the one field an archive row cannot
                // do without.
                EXPECT_EQ(a.archive.at(0), withId<AutomationsArchive::Row>(u"a1"_s));
            }},
        ArchiveCase {"idAsNumber", R"({"archive":[{"id":1}]})", u"archive.0.id is not String"_s, {}},
        ArchiveCase {"reasonAsNumber", R"({"archive":[{"id":"a1","archive_reason":2}]})",
            u"archive.0.archive_reason is not String"_s, {}},
        ArchiveCase {"archiveAsObject", R"({"archive":{}})",
            u"archive is not Array<AutomationsView.Archive_.Row>"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

#undef LISTS

} // namespace
