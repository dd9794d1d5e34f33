/*
 * Checks how a project checklist is decoded from JSON and what is worked out from it: the score,
 * the finish label, and the key, state and target of a single task. Decoding is lenient about
 * absent or null fields but strict about wrong kinds, and an error names the path of the bad
 * field. The later tables build small checklists, by hand or through decodeReply, and ask one
 * question per row. The last test compares and hashes whole checklists, where a saved but empty
 * day must stay different from no saved day.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "core/lang.h"
#include "core/project_checklist.h"
#include "core/project_task.h"
#include "support/decode_rows.h"

using namespace Qt::StringLiterals;

namespace {

using Checklist = ProjectChecklist;

// Builds lists of the given lengths: withCounts(3, 1) has the keys k0, k1 and k2 and the done
// entry other0. As no done entry matches a key, a score that counted matches would be 0 and fail
// the table.
Checklist withCounts(qsizetype keys, qsizetype done)
{
    Checklist checklist;
    for (qsizetype i = 0; i < keys; ++i)
        checklist.keys.append(u"k"_s + QString::number(i));
    // Only the counts matter: these entries name no key at all.
    for (qsizetype i = 0; i < done; ++i)
        checklist.done.append(u"other"_s + QString::number(i));
    return checklist;
}

using ChecklistCase = DecodeCase<Checklist>;
class ChecklistRows : public testing::TestWithParam<ChecklistCase>
{
};

TEST_P(ChecklistRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// A row has either an expected error or a check of the decoded value, not both. The path in an
// error joins field names and zero-based positions with dots, so done.1 is the second entry of
// done. The error texts are compared in full, type names included.
INSTANTIATE_TEST_SUITE_P(Rows, ChecklistRows,
    testing::Values(ChecklistCase {"empty", "{}", {},
                        [](const Checklist &c) {
                            EXPECT_EQ(c, Checklist {});
                            EXPECT_FALSE(c.finished);
                            // The finished day and the stats are optional, so a missing one is
                            // told apart from one full of zeros.
                            EXPECT_FALSE(c.stats);
                            // Without keys there is nothing to divide by, and the score is 0.
                            EXPECT_EQ(c.score(), 0);
                        }},
        ChecklistCase {"everyFieldNull",
            R"({"day":null,"keys":null,"done":null,"history":null,"amounts":null,"targets":null,
                "label":null,"finished":null,"sessions":null,"stats":null})",
            {}, [](const Checklist &c) { EXPECT_EQ(c, Checklist {}); }},
        // A saved day may come as an empty object: the day still counts as saved.
        ChecklistCase {"finishedEmptyObject", R"({"finished":{}})", {},
            [](const Checklist &c) {
                // Must stop the check on failure, since the next line reads through the optional.
                ASSERT_TRUE(c.finished);
                EXPECT_EQ(*c.finished, Checklist::Session {});
                EXPECT_NE(c, Checklist {});
            }},
        ChecklistCase {"statsEmptyObject", R"({"stats":{}})", {},
            [](const Checklist &c) { EXPECT_EQ(c.stats, Checklist::Stats {}); }},
        ChecklistCase {"nestedFieldsNull",
            R"({"history":[{"day":null,"done":null}],"targets":{"a":{"amount":null}},
                "sessions":[{"finished_at":null,"note":null}]})",
            {},
            [](const Checklist &c) {
                // An entry whose fields are all null stays in the list as a default entry; it is
                // not dropped.
                EXPECT_EQ(c.history, QList<Checklist::Day> {Checklist::Day {}});
                EXPECT_EQ(c.targets.value(u"a"_s), Checklist::Target {});
                EXPECT_EQ(c.sessions, QList<Checklist::Session> {Checklist::Session {}});
            }},
        ChecklistCase {"targetWithOnlyAmount", R"({"targets":{"a":{"amount":12}}})", {},
            [](const Checklist &c) {
                // The inner parentheses are needed: braces do not shield commas from the
                // preprocessor, which would otherwise split this into extra macro arguments. The
                // missing rounds field becomes 0.
                EXPECT_EQ(c.targets.value(u"a"_s), (Checklist::Target {12, 0}));
            }},
        ChecklistCase {"everyField",
            R"({"day":"2026-12-17","keys":["a","b","c"],"done":["a"],
                "history":[{"day":"2026-12-16","done":2,"total":3}],"amounts":["reps","sets"],
                "targets":{"a":{"amount":12,"rounds":3}},"label":"Leg day done",
                "finished":{"day":"2026-12-17","done":1,"total":3,"score":33,"minutes":25,"volume":120,
                    "note":"tired","finished_at":1765990000.5},
                "sessions":[{"day":"2026-12-16","done":2,"total":3,"score":67}],
                "stats":{"count":9,"week":3,"streak":2,"avg_score":71,"best_score":100,"minutes":300,
                    "volume":4000},"unknown":[1]})",
            {},
            [](const Checklist &c) {
                EXPECT_EQ(c.day, u"2026-12-17"_s);
                EXPECT_EQ(c.keys, (QStringList {u"a"_s, u"b"_s, u"c"_s}));
                EXPECT_EQ(c.history, (QList<Checklist::Day> {{u"2026-12-16"_s, 2, 3}}));
                EXPECT_EQ(c.amounts, (QStringList {u"reps"_s, u"sets"_s}));
                EXPECT_EQ(c.targets.value(u"a"_s), (Checklist::Target {12, 3}));
                // The values follow the order of the struct's fields. The time keeps its half
                // second because it is a double, while a count with a fraction is refused, as the
                // historyTotalWithFraction row shows.
                EXPECT_EQ(c.finished,
                    (Checklist::Session {u"2026-12-17"_s, 1, 3, 33, 25, 120, u"tired"_s, 1765990000.5}));
                EXPECT_EQ(c.sessions.at(0).score, 67);
                EXPECT_EQ(c.stats, (Checklist::Stats {9, 3, 2, 71, 100, 300, 4000}));
                EXPECT_EQ(c.finishLabel(), u"Leg day done"_s);
            }},
        // A wrong kind anywhere fails the whole checklist, also inside a lenient list or map.
        ChecklistCase {"keysAsText", R"({"keys":"a,b"})", u"keys is not Array<String>"_s, {}},
        ChecklistCase {"doneEntryAsNumber", R"({"done":["a",2]})", u"done.1 is not String"_s, {}},
        ChecklistCase {"dayAsNumber", R"({"day":20261217})", u"day is not String"_s, {}},
        ChecklistCase {"labelAsFlag", R"({"label":true})", u"label is not String"_s, {}},
        ChecklistCase {"historyTotalWithFraction", R"({"history":[{"total":2.5}]})",
            u"history.0.total is not Int"_s, {}},
        ChecklistCase {"targetsAsList", R"({"targets":[]})",
            u"targets is not Dictionary<String, ProjectApp.Checklist.Target>"_s, {}},
        ChecklistCase {"targetAmountAsText", R"({"targets":{"a":{"amount":"12"}}})",
            u"targets.a.amount is not Int"_s, {}},
        ChecklistCase {
            "finishedAsList", R"({"finished":[]})", u"finished is not ProjectApp.Checklist.Session"_s, {}},
        ChecklistCase {"sessionTimeAsText", R"({"sessions":[{"finished_at":"noon"}]})",
            u"sessions.0.finished_at is not Double"_s, {}},
        ChecklistCase {"statsStreakAsText", R"({"stats":{"streak":"2"}})", u"stats.streak is not Int"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

struct ScoreCase
{
    const char *name;
    qsizetype keys;
    qsizetype done;
    // An int, not limited to 100: five done out of three keys is 166.67 percent and gives 167.
    int score;
};
class ChecklistScore : public testing::TestWithParam<ScoreCase>
{
};

TEST_P(ChecklistScore, IsThePercentDoneWithHalvesUp)
{
    EXPECT_EQ(withCounts(GetParam().keys, GetParam().done).score(), GetParam().score);
}

// The eighths give exact halves: 1 of 8 is 12.5 and gives 13, 5 of 8 is 62.5 and gives 63.
// Rounding ties to the even number would give 12 and 62, so these rows tell the two rules apart.
INSTANTIATE_TEST_SUITE_P(Rows, ChecklistScore,
    testing::Values(ScoreCase {"noKeys", 0, 0, 0}, ScoreCase {"noKeysButDone", 0, 2, 0},
        ScoreCase {"noneDone", 4, 0, 0}, ScoreCase {"oneOfThree", 3, 1, 33},
        ScoreCase {"twoOfThree", 3, 2, 67}, ScoreCase {"oneOfEightIsTwelveAndAHalf", 8, 1, 13},
        ScoreCase {"threeOfEight", 8, 3, 38}, ScoreCase {"fiveOfEight", 8, 5, 63},
        ScoreCase {"allDone", 8, 8, 100}, ScoreCase {"moreDoneThanKeys", 3, 5, 167}),
    [](const auto &row) { return std::string(row.param.name); });

struct FinishCase
{
    const char *name;
    L::Language language;
    // Empty means that the project has no label of its own, so the default of the current language
    // is used.
    QString label;
    QString shown;
};
class ChecklistFinishLabel : public testing::TestWithParam<FinishCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(ChecklistFinishLabel, IsTheOwnLabelElseTheDefault)
{
    L::setCurrent(GetParam().language);
    Checklist checklist;
    checklist.label = GetParam().label;
    EXPECT_EQ(checklist.finishLabel(), GetParam().shown);
}

// A project's own label is its author's text and is returned as it is in every language; only the
// default is translated.
INSTANTIATE_TEST_SUITE_P(Rows, ChecklistFinishLabel,
    testing::Values(FinishCase {"defaultEnglish", L::Language::En, {}, u"Done for today"_s},
        FinishCase {"defaultHebrew", L::Language::He, {}, u"סיימתי להיום"_s},
        FinishCase {"defaultRussian", L::Language::Ru, {}, u"Готово на сегодня"_s},
        FinishCase {"ownLabelEnglish", L::Language::En, u"Leg day done"_s, u"Leg day done"_s},
        FinishCase {"ownLabelUnchangedInHebrew", L::Language::He, u"Leg day done"_s, u"Leg day done"_s},
        FinishCase {"ownLabelUnchangedInRussian", L::Language::Ru, u"Leg day done"_s, u"Leg day done"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A page of five tasks and three keys: the first three follow the checklist, the last two only
// their Markdown ticks.
struct KeyCase
{
    const char *name;
    // The task's zero-based place on the page, used as an index into the checklist's keys. Here 0
    // to 2 have a key; 3, 4 and -1 have none.
    int ordinal;
    // Whether the task's box is ticked in the Markdown text. It counts only for a task without a
    // key.
    bool marked;
    std::optional<QString> key;
    bool done;
    std::optional<Checklist::Target> target;
};
class ChecklistTaskKey : public testing::TestWithParam<KeyCase>
{
};

// The checklist holds decoys: deadlift is in done and in targets but not in keys, and one target
// is named 4. Ordinal 4 must not find that target, because a lookup goes from ordinal to key to
// target and never uses the number as a name. Ordinal 1 is lunge, which is not done although done
// has two entries, so done is searched by key and not by position.
TEST_P(ChecklistTaskKey, TiesATaskToItsEntriesByOrdinal)
{
    const Checklist checklist = decodeReply<Checklist>(R"({"keys":["squat","lunge","plank"],
        "done":["squat","deadlift"],
        "targets":{"plank":{"amount":60,"rounds":2},"deadlift":{"amount":8},"4":{"amount":1}}})");
    ProjectTask task;
    task.ordinal = GetParam().ordinal;
    task.marked = GetParam().marked;
    EXPECT_EQ(checklist.key(task.ordinal), GetParam().key);
    EXPECT_EQ(checklist.isDone(task), GetParam().done);
    EXPECT_EQ(checklist.target(task), GetParam().target);
}

// A task with a key but no target, such as squat, also gives std::nullopt and not a target of
// zeros.
INSTANTIATE_TEST_SUITE_P(Rows, ChecklistTaskKey,
    testing::Values(KeyCase {"doneByTheChecklist", 0, false, u"squat"_s, true, std::nullopt},
        // The checklist wins over a box ticked in the text.
        KeyCase {"notDoneThoughTickedInText", 1, true, u"lunge"_s, false, std::nullopt},
        KeyCase {"withItsTarget", 2, false, u"plank"_s, false, Checklist::Target {60, 2}},
        // Past the keys: the text's tick decides, and a target under any key is never its own.
        KeyCase {"pastTheKeysTicked", 3, true, std::nullopt, true, std::nullopt},
        KeyCase {"pastTheKeysNamedLikeATarget", 4, false, std::nullopt, false, std::nullopt},
        KeyCase {"negativeOrdinal", -1, false, std::nullopt, false, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ChecklistEquality, EqualChecklistsHashAlikeAndASavedDayIsNotNone)
{
    // The two equal checklists list their fields in a different order, which must not affect
    // equality or the hash.
    const Checklist first
        = decodeReply<Checklist>(R"({"keys":["a"],"targets":{"a":{"amount":3}},"finished":{}})");
    const Checklist same
        = decodeReply<Checklist>(R"({"finished":{},"targets":{"a":{"amount":3}},"keys":["a"]})");
    const Checklist unsaved = decodeReply<Checklist>(R"({"keys":["a"],"targets":{"a":{"amount":3}}})");
    EXPECT_EQ(first, same);
    // Equal values must hash alike, or a QSet or QHash could keep both of them as different
    // entries.
    EXPECT_EQ(qHash(first), qHash(same));
    EXPECT_NE(first, unsaved);
    // The first two fall together and the one without a saved day stays apart, so two remain of
    // three.
    EXPECT_EQ((QSet<Checklist> {first, same, unsaved}).size(), 2);
}

} // namespace
