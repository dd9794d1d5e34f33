/*
 * Pins down which fact rows a task and its usage produce, and how their text reads. A table of
 * cases feeds JSON objects to the static rows() with a fixed start and a fixed "now", then
 * compares the flattened "Label=Value" lines in full, order included. Two further tests build a
 * real card and check both the rows it reports and the label widgets it holds. The language is
 * shared by the whole process, so each test sets it before reading any text.
 */
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "core/lang.h"
#include "work/tasks/task_facts_card.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace task_facts_card_test_file {

namespace {

using Row = TaskFactsCard::Row;

// JSON text has no way to write infinity or NaN, so the cases needing them build the object
// directly instead of going through json().
constexpr double inf = std::numeric_limits<double>::infinity();

// 5 March 2026, 14:07 on this device; the card looks at it five minutes later.
double base()
{
    // Built from local time because the expected rows show local clock text; a fixed epoch number
    // would match in one time zone only.
    return double(QDateTime(QDate(2026, 3, 5), QTime(14, 7), Qt::LocalTime).toSecsSinceEpoch());
}

// Text that fails to parse gives an empty object, not an error, so a typo in a literal behaves
// like a reply without any keys.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// "Label=Value" per row, so a failing row reads as the card would.
QStringList lines(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &row : rows)
        out.append(row.label + u'=' + row.value);
    return out;
}

struct FactsCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    QJsonObject task;
    // nullopt means no usage was given at all, which is distinct from a usage object whose figures
    // are all zero.
    std::optional<QJsonObject> usage;
    QStringList rows;
};

class TaskFactsRows : public testing::TestWithParam<FactsCase>
{
protected:
    // The expected rows are English, and another test may have left a different language set.
    void SetUp() override { L::setCurrent(L::Language::En); }
};

TEST_P(TaskFactsRows, ShowsTheRowsTheTaskHas)
{
    // 300 seconds after base() is what makes the start row read "5m ago".
    EXPECT_EQ(lines(TaskFactsCard::rows(GetParam().task, GetParam().usage, base() + 300)), GetParam().rows);
}

const QString startedNow = u"Started=5/3 14:07 · 5m ago"_s;
// With no usable start or creation time the age is empty too, so the separator and its trailing
// space remain part of the value.
const QString noStart = u"Started=— · "_s;
// Duration stays even at zero, while follow-ups, cost and tokens drop out. It follows elapsed_sec
// alone: the "finished" case ends 60 seconds after its start and still expects 0s.
const QString zero = u"Duration=0s"_s;

// Large figures stop at the 64-bit limits: 9e18 + 9e18 is held at 9223372036854775807, shown as
// 9223372036.85B, and the same limit in seconds reads 2562047788015215h 30m. Tokens are judged by
// their sum, so -5 and 5 give no row, and 1200 + 300 reads 2K. Cost is judged before rounding, so
// 0.004 keeps its row as $0.00.
INSTANTIATE_TEST_SUITE_P(Rows, TaskFactsRows,
    testing::Values(FactsCase {"emptyTaskNoUsage", {}, std::nullopt, {noStart, zero}},
        FactsCase {"startedAtZeroUsesCreated", {{u"started_at"_s, 0}, {u"created_at"_s, base()}},
            std::nullopt, {startedNow, zero}},
        FactsCase {"startedAtTextIgnored", {{u"started_at"_s, u"1700000000"_s}, {u"created_at"_s, base()}},
            std::nullopt, {startedNow, zero}},
        FactsCase {"startedBeatsCreated", {{u"started_at"_s, base()}, {u"created_at"_s, base() - 86400}},
            std::nullopt, {startedNow, zero}},
        FactsCase {"finishedZeroHasNoEndRow", {{u"started_at"_s, base()}, {u"finished_at"_s, 0}},
            std::nullopt, {startedNow, zero}},
        FactsCase {"finished", {{u"started_at"_s, base()}, {u"finished_at"_s, base() + 60}}, std::nullopt,
            {startedNow, u"Finished=5/3 14:08"_s, zero}},
        FactsCase {"everyTaskRow",
            {{u"started_at"_s, base()}, {u"elapsed_sec"_s, 3725}, {u"engine"_s, u"claude"_s},
                {u"effort"_s, u"high"_s}, {u"source"_s, u"chat"_s}, {u"followups"_s, 3}},
            std::nullopt,
            {startedNow, u"Duration=1h 2m"_s, u"Engine=Claude"_s, u"Effort=High"_s,
                u"How it started=From the chat"_s, u"Follow-ups=3"_s}},
        FactsCase {"textsOfAnotherKindAreMissing",
            {{u"engine"_s, 4}, {u"effort"_s, u""_s}, {u"source"_s, QJsonValue::Null},
                {u"followups"_s, u"4"_s}},
            std::nullopt, {noStart, zero}},
        FactsCase {
            "followupsTruncated", {{u"followups"_s, 2.7}}, std::nullopt, {noStart, zero, u"Follow-ups=2"_s}},
        FactsCase {"followupsZero", {{u"followups"_s, 0}}, std::nullopt, {noStart, zero}},
        FactsCase {
            "elapsedTruncated", {{u"elapsed_sec"_s, 59.9}}, std::nullopt, {noStart, u"Duration=59s"_s}},
        // Out of 64 bits: the nearest 64-bit whole number, never an undefined conversion.
        FactsCase {"elapsedBeyond64Bits", {{u"elapsed_sec"_s, 1e30}}, std::nullopt,
            {noStart, u"Duration=2562047788015215h 30m"_s}},
        FactsCase {"elapsedInfinite", {{u"elapsed_sec"_s, inf}}, std::nullopt,
            {noStart, u"Duration=2562047788015215h 30m"_s}},
        FactsCase {"elapsedFarBelow", {{u"elapsed_sec"_s, -1e30}}, std::nullopt,
            {noStart, u"Duration=-9223372036854775808s"_s}},
        FactsCase {"elapsedNotANumber", {{u"elapsed_sec"_s, std::nan("")}}, std::nullopt, {noStart, zero}},
        FactsCase {"followupsBeyond64Bits", {{u"followups"_s, 1e300}}, std::nullopt,
            {noStart, zero, u"Follow-ups=9223372036854775807"_s}},
        FactsCase {"followupsNotANumber", {{u"followups"_s, std::nan("")}}, std::nullopt, {noStart, zero}},
        FactsCase {"usageAllZero", {}, json(R"({"cost_usd":0,"claude_tokens":0,"codex_tokens":0})"),
            {noStart, zero}},
        FactsCase {"tokensSummed", {}, json(R"({"claude_tokens":1200,"codex_tokens":300})"),
            {noStart, zero, u"Tokens=2K"_s}},
        FactsCase {"oneKindOfTokens", {}, json(R"({"codex_tokens":640})"), {noStart, zero, u"Tokens=640"_s}},
        FactsCase {"tokensCancelOut", {}, json(R"({"claude_tokens":-5,"codex_tokens":5})"), {noStart, zero}},
        FactsCase {"tokenSumOverflows", {}, json(R"({"claude_tokens":9e18,"codex_tokens":9e18})"),
            {noStart, zero, u"Tokens=9223372036.85B"_s}},
        FactsCase {"tokensBeyond64Bits", {}, json(R"({"claude_tokens":1e300})"),
            {noStart, zero, u"Tokens=9223372036.85B"_s}},
        FactsCase {"costRoundsDown", {}, json(R"({"cost_usd":0.004})"), {noStart, zero, u"Cost=$0.00"_s}},
        FactsCase {"costTwoDecimals", {}, json(R"({"cost_usd":0.5,"claude_tokens":2500000})"),
            {noStart, zero, u"Cost=$0.50"_s, u"Tokens=2.5M"_s}},
        FactsCase {"costOfAnotherKind", {}, json(R"({"cost_usd":"3"})"), {noStart, zero}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(TaskFactsCardView, LabelsFollowTheLanguageAndTheCardIsNamed)
{
    L::setCurrent(L::Language::He);
    TaskFactsCard card(json(R"({"followups":2})"), json(R"({"claude_tokens":50})"));
    EXPECT_EQ(card.objectName(), u"task.facts"_s);
    EXPECT_EQ(lines(card.shown()),
        (QStringList {u"התחילה=— · "_s, u"משך=0s"_s, u"הודעות המשך=2"_s, u"טוקנים=50"_s}));
    // shown() reports rows as data; reading the labels proves that the text also reached the
    // widgets.
    QStringList texts;
    for (const QLabel *label : card.findChildren<QLabel *>())
        texts.append(label->text());
    // This text is in none of the rows above, so it has to come from the card itself.
    EXPECT_TRUE(texts.contains(u"פרטים"_s));
    EXPECT_TRUE(texts.contains(u"טוקנים"_s));
    L::setCurrent(L::Language::Ru);
    // The start row exists even for an empty task, so first() has an element to return.
    EXPECT_EQ(TaskFactsCard::rows({}, std::nullopt, 0).first().label, u"Начата"_s);
    // The setting outlives this test, so English is put back for whatever runs next.
    L::setCurrent(L::Language::En);
}

// A new reply with other figures replaces the rows; the old ones do not stay behind.
TEST(TaskFactsCardView, ANewReplyReplacesTheRows)
{
    L::setCurrent(L::Language::En);
    TaskFactsCard card(json(R"({"followups":2,"engine":"codex"})"), std::nullopt);
    // The second task has no engine, so merging it into the first would wrongly keep the Codex
    // row.
    card.set(json(R"({"followups":5})"), json(R"({"cost_usd":1.25})"));
    EXPECT_EQ(lines(card.shown()), (QStringList {noStart, zero, u"Follow-ups=5"_s, u"Cost=$1.25"_s}));
    // Widgets released with deleteLater() remain children until their deferred delete is handled,
    // and no event loop runs here. Without this flush, findChildren() could still return labels
    // from the first reply.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList texts;
    for (const QLabel *label : card.findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_FALSE(texts.contains(u"Codex"_s));
    // The list compares whole strings, so the 2 inside "$1.25" does not count as a match.
    EXPECT_FALSE(texts.contains(u"2"_s));
    EXPECT_TRUE(texts.contains(u"$1.25"_s));
}

} // namespace

} // namespace task_facts_card_test_file
