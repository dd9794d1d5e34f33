/*
 * Checks how RouteCase reads the text of a card and how it words the result. One table compares
 * the lane, the level, the number of parts and the task read from each text. The other sets a
 * language, reads a card and compares the summary, the labels and the list of aspects. The
 * language is shared by the whole process, so the fixture of the second table puts it back to
 * English after each row.
 */
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

#include "core/lang.h"
#include "decisions/router/route_case.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace route_case_test {

namespace {

// ---- reading a card

struct ReadCase
{
    // Becomes the last part of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char *name;
    QString text;
    QString lane;
    QString level;
    // 1 means no split. A phrase that says 1 and a number too large for 64 bits both give 1 as
    // well.
    qint64 parts;
    // Empty unless the last line that is not blank holds a # directly followed by two digits or
    // more; of several such numbers the last one counts.
    std::optional<qint64> task;
};

class RouteCaseReads : public testing::TestWithParam<ReadCase>
{
};

TEST_P(RouteCaseReads, LaneLevelPartsAndTask)
{
    const ReadCase &row = GetParam();
    const RouteCase read(row.text);
    // The four checks are EXPECT, not ASSERT, so a failing row reports each field that differs in
    // one run.
    EXPECT_EQ(read.lane, row.lane);
    EXPECT_EQ(read.level, row.level);
    EXPECT_EQ(read.parts, row.parts);
    EXPECT_EQ(read.task, row.task);
}

// The rows pin the reading rules. Header tokens are divided by the middle dot and must match
// whole: "ראשי · high" gives main and high, while "ראשי high" is a single token and gives new with
// no level. The first lane word and the first level win, and High with a capital is no level.
// Spaces around a token are dropped, but a carriage return after the level costs the level. The
// split phrase counts on a later line and inside other words: "פוצל ל-4" gives split and 4, "פוצל
// ל-1" gives new and 1.
INSTANTIATE_TEST_SUITE_P(Cards, RouteCaseReads,
    testing::Values(ReadCase {"empty", u""_s, u"new"_s, u""_s, 1, std::nullopt},
        ReadCase {"notACard", u"Two meetings today."_s, u"new"_s, u""_s, 1, std::nullopt},
        ReadCase {"main", u"🧭 ראשי · high"_s, u"main"_s, u"high"_s, 1, std::nullopt},
        ReadCase {"fast", u"🧭 מסלול מהיר · low"_s, u"fast"_s, u"low"_s, 1, std::nullopt},
        ReadCase {"query", u"🧭 שאילתה על ריצה · medium"_s, u"query"_s, u"medium"_s, 1,
            std::nullopt},
        ReadCase {"continue", u"🧭 המשך משימה · medium\nממשיך את #482"_s, u"continue"_s,
            u"medium"_s, 1, 482},
        ReadCase {"splitIntoThree", u"🧭 מקבילי · high\nפוצל ל-3 משימות"_s, u"split"_s,
            u"high"_s, 3, std::nullopt},
        ReadCase {"parallelOfOne", u"🧭 מקבילי · low\nפוצל ל-1 משימות"_s, u"new"_s,
            u"low"_s, 1, std::nullopt},
        ReadCase {
            "parallelWithoutPhrase", u"🧭 מקבילי · low"_s, u"new"_s, u"low"_s, 1, std::nullopt},
        ReadCase {
            "noLaneWordButTwoParts", u"🧭 xhigh\nפוצל ל-2"_s, u"split"_s, u"xhigh"_s, 2, std::nullopt},
        ReadCase {"splitPhraseAnywhere",
            u"🧭 · max\nfirst line\nas said: פוצל ל-4 משימות, done"_s, u"split"_s, u"max"_s, 4,
            std::nullopt},
        ReadCase {"partsPastSixtyFourBits", u"🧭 מקבילי\nפוצל ל-99999999999999999999"_s,
            u"new"_s, u""_s, 1, std::nullopt},
        ReadCase {"firstLaneWordWins", u"🧭 מסלול מהיר · ראשי · low"_s, u"fast"_s, u"low"_s,
            1, std::nullopt},
        ReadCase {"levelIsCaseSensitive", u"🧭 ראשי · High"_s, u"main"_s, u""_s, 1, std::nullopt},
        ReadCase {"ultraIsALevel", u"🧭 ראשי · ultra"_s, u"main"_s, u"ultra"_s, 1, std::nullopt},
        ReadCase {"firstLevelWins", u"🧭 ראשי · low · max"_s, u"main"_s, u"low"_s, 1, std::nullopt},
        ReadCase {"headerWithoutDot", u"🧭 מסלול מהיר"_s, u"fast"_s, u""_s, 1, std::nullopt},
        ReadCase {"wordsInsideAToken", u"🧭 ראשי high"_s, u"new"_s, u""_s, 1, std::nullopt},
        ReadCase {"lastTaskOfTheLastLine", u"🧭 המשך משימה\nממשיך את #12 ואז #345"_s,
            u"continue"_s, u""_s, 1, 345},
        ReadCase {"oneDigitIsNoTask", u"🧭 המשך משימה\nממשיך את #7"_s, u"continue"_s, u""_s,
            1, std::nullopt},
        ReadCase {"taskOnAnEarlierLine", u"🧭 המשך משימה\n#482\nממשיך"_s, u"continue"_s,
            u""_s, 1, std::nullopt},
        ReadCase {"taskOfSixDigitsAtMost", u"🧭 המשך משימה\n#1234567"_s, u"continue"_s, u""_s, 1,
            123456},
        ReadCase {"taskOnTheOnlyLine", u"🧭 המשך משימה · low #77"_s, u"continue"_s, u""_s, 1, 77},
        ReadCase {"carriageReturnSpoilsTheLevel",
            u"🧭 המשך משימה · high\r\nממשיך את #184\r\n"_s, u"continue"_s, u""_s, 1, 184},
        ReadCase {"blanksAroundTheCard", u"  \n🧭  מסלול מהיר  ·  low \n "_s, u"fast"_s, u"low"_s,
            1, std::nullopt},
        ReadCase {"hashesAndMixedDirections",
            u"🧭 ראשי · low · ##### abc שלום #"_s + QString(2000, u'#') + u" 12"_s, u"main"_s,
            u"low"_s, 1, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- phrases

struct PhraseCase
{
    const char *name;
    L::Language language;
    QString text;
    QString summary;
    // The words shown for the lane part, not the lane's own key such as fast.
    QString lane;
    QString level;
    QString split;
    QString task;
    // Compared as a list, so the order of the parts matters as well as which ones are there.
    QStringList aspects;
};

class RouteCasePhrases : public testing::TestWithParam<PhraseCase>
{
protected:
    // The language outlives a test, so a Russian row would otherwise leave it set for the next
    // test in the process. TearDown also runs after a failed check.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(RouteCasePhrases, SummaryLabelsAndAspects)
{
    const PhraseCase &row = GetParam();
    // Set before the card is read, so the row holds whether the words are picked while reading or
    // when they are asked for.
    L::setCurrent(row.language);
    const RouteCase read(row.text);
    EXPECT_EQ(read.summary(), row.summary);
    // Each label is asked for, even of a part that aspects() leaves out: a quick answer still
    // words its split as "One task, no split".
    EXPECT_EQ(read.label(u"lane"_s), row.lane);
    EXPECT_EQ(read.label(u"level"_s), row.level);
    EXPECT_EQ(read.label(u"split"_s), row.split);
    EXPECT_EQ(read.label(u"task"_s), row.task);
    EXPECT_EQ(read.aspects(), row.aspects);
}

// The three cards are shared by the English, Hebrew and Russian rows, so those rows differ only in
// the language and its words.
const QString splitCard = u"🧭 מקבילי · high\nפוצל ל-3 משימות"_s;
const QString continueCard = u"🧭 המשך משימה · medium\nממשיך את #482"_s;
const QString fastCard = u"🧭 מסלול מהיר · low"_s;

// The lane decides which parts can be rated: split gives split, level and lane; continue gives
// task and level; fast, query and main give lane and level; an empty text adds split to those two.
// A value the card lacks drops out with its separator, so a continue card with no number and no
// level is just "Continued task". A query card is worded like a new task. The Russian split rows
// need the noun form that goes with 3.
INSTANTIATE_TEST_SUITE_P(Lanes, RouteCasePhrases,
    testing::Values(
        PhraseCase {"splitEnglish", L::Language::En, splitCard, u"Split into 3 tasks · high each"_s,
            u"New tasks, not a continuation"_s, u"Thinking level of each part: high"_s,
            u"The split into 3 tasks"_s, u"The task it continued"_s, {u"split"_s, u"level"_s, u"lane"_s}},
        PhraseCase {"splitHebrew", L::Language::He, splitCard, u"פוצל ל-3 משימות · high לכל אחת"_s,
            u"משימות חדשות ולא המשך"_s, u"רמת החשיבה של כל חלק: high"_s, u"הפיצול ל-3 משימות"_s,
            u"המשימה שהמשיך"_s, {u"split"_s, u"level"_s, u"lane"_s}},
        PhraseCase {"splitRussian", L::Language::Ru, splitCard, u"Разделено на 3 задачи · high каждая"_s,
            u"Новые задачи, не продолжение"_s, u"Уровень каждой части: high"_s, u"Разделение на 3 задачи"_s,
            u"Какую задачу продолжил"_s, {u"split"_s, u"level"_s, u"lane"_s}},
        PhraseCase {"continueEnglish", L::Language::En, continueCard, u"Continued task #482 · medium"_s,
            u"A new task, not a continuation"_s, u"Thinking level for the continuation: medium"_s,
            u"One task, no split"_s, u"The task it continued: #482"_s, {u"task"_s, u"level"_s}},
        PhraseCase {"continueHebrew", L::Language::He, continueCard, u"המשך משימה #482 · medium"_s,
            u"משימה חדשה ולא המשך"_s, u"רמת החשיבה להמשך: medium"_s, u"משימה אחת, בלי פיצול"_s,
            u"המשימה שהמשיך: #482"_s, {u"task"_s, u"level"_s}},
        PhraseCase {"continueRussian", L::Language::Ru, continueCard, u"Продолжение задачи #482 · medium"_s,
            u"Новая задача, не продолжение"_s, u"Уровень для продолжения: medium"_s,
            u"Одна задача, без разделения"_s, u"Какую задачу продолжил: #482"_s, {u"task"_s, u"level"_s}},
        PhraseCase {"continueWithoutTask", L::Language::En, u"🧭 המשך משימה"_s,
            u"Continued task"_s, u"A new task, not a continuation"_s,
            u"Thinking level for the continuation"_s, u"One task, no split"_s, u"The task it continued"_s,
            {u"task"_s, u"level"_s}},
        PhraseCase {"fastEnglish", L::Language::En, fastCard, u"Quick answer · low"_s,
            u"A quick answer, not a task"_s, u"Thinking level: low"_s, u"One task, no split"_s,
            u"The task it continued"_s, {u"lane"_s, u"level"_s}},
        PhraseCase {"fastHebrew", L::Language::He, fastCard, u"תשובה מהירה · low"_s,
            u"תשובה מהירה ולא משימה"_s, u"רמת החשיבה: low"_s, u"משימה אחת, בלי פיצול"_s, u"המשימה שהמשיך"_s,
            {u"lane"_s, u"level"_s}},
        PhraseCase {"fastRussian", L::Language::Ru, fastCard, u"Быстрый ответ · low"_s,
            u"Быстрый ответ, а не задача"_s, u"Уровень мышления: low"_s, u"Одна задача, без разделения"_s,
            u"Какую задачу продолжил"_s, {u"lane"_s, u"level"_s}},
        PhraseCase {"queryKeepsItsLane", L::Language::En, u"🧭 שאילתה על ריצה"_s, u"New task"_s,
            u"A new task, not a continuation"_s, u"Thinking level"_s, u"One task, no split"_s,
            u"The task it continued"_s, {u"lane"_s, u"level"_s}},
        PhraseCase {"mainUltra", L::Language::En, u"🧭 ראשי · ultra"_s, u"New task · ultra"_s,
            u"A new task, not a continuation"_s, u"Thinking level: ultra"_s, u"One task, no split"_s,
            u"The task it continued"_s, {u"lane"_s, u"level"_s}},
        PhraseCase {"emptyEnglish", L::Language::En, u""_s, u"New task"_s,
            u"A new task, not a continuation"_s, u"Thinking level"_s, u"One task, no split"_s,
            u"The task it continued"_s, {u"lane"_s, u"level"_s, u"split"_s}},
        PhraseCase {"emptyHebrew", L::Language::He, u""_s, u"משימה חדשה"_s, u"משימה חדשה ולא המשך"_s,
            u"רמת החשיבה"_s, u"משימה אחת, בלי פיצול"_s, u"המשימה שהמשיך"_s,
            {u"lane"_s, u"level"_s, u"split"_s}},
        PhraseCase {"emptyRussian", L::Language::Ru, u""_s, u"Новая задача"_s,
            u"Новая задача, не продолжение"_s, u"Уровень мышления"_s, u"Одна задача, без разделения"_s,
            u"Какую задачу продолжил"_s, {u"lane"_s, u"level"_s, u"split"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace route_case_test
