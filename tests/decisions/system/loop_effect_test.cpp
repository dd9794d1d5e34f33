/*
 * Feeds small JSON replies through the real decoder and checks the texts, chart data and widgets
 * built from them for the effect card, the effect log, the stages and the quality chart. Helpers
 * such as metricsOf, loopOf and replyOf build a reply holding just the fields a case cares about,
 * so a left-out field reaches the code as absent. Widget checks find children by object name, and
 * a null result means that part was not drawn. Region and language are process-wide settings, so
 * cases that depend on formatting run under a fixture that sets both before the case and resets
 * them after it.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "core/decode.h"
#include "core/device_region.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "decisions/system/learning_loop_detail.h"
#include "decisions/system/loop_effect.h"
#include "decisions/system/loop_quality.h"
#include "kit/text_style.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace loop_effect_test {

namespace {

// The Unicode left-to-right isolate and its closing mark. They are invisible when printed, but
// expected strings must contain both or an equality check fails on text that looks the same.
const QChar ltr(0x2066);
const QChar pop(0x2069);

// The device's region pinned to en_US and the interface to English for each case.
class EnglishRegion : public testing::Test
{
protected:
    void SetUp() override
    {
        // Without a fixed region, expected texts such as "$1,200" would depend on the machine that
        // runs the tests.
        DeviceRegion::setLocaleForTesting(QLocale(QLocale::English, QLocale::UnitedStates));
        L::setCurrent(L::Language::En);
    }
    void TearDown() override
    {
        // Passing std::nullopt removes the pinned locale, including one that a case set itself in
        // place of en_US.
        DeviceRegion::setLocaleForTesting(std::nullopt);
        // Some cases switch to Hebrew or Russian. Going back to English here also matters for the
        // plain TEST cases below that expect English words without using this fixture.
        L::setCurrent(L::Language::En);
    }
};

// T appears only in the return type, so callers must name it. Going through JSON bytes, not
// filling the struct by hand, makes absent fields take the decoder's own path.
template <typename T> T decoded(const QJsonObject &json)
{
    return decodeReply<T>(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

RuxImpact::Metrics metricsOf(const QJsonObject &json)
{
    return decoded<RuxImpact::Metrics>(json);
}

// ---- formats

struct SecondsCase
{
    // Becomes the last part of the gtest name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char *name;
    // std::nullopt stands for a value the reply did not carry, which is a different case from 0.0.
    std::optional<double> value;
    L::Language language;
    QString text;
};

class Seconds : public EnglishRegion, public testing::WithParamInterface<SecondsCase>
{
};

TEST_P(Seconds, RoundsToOneDigitTiesToEvenAndDropsAZeroFraction)
{
    // Runs after SetUp has chosen English, so the language of the row wins; TearDown undoes it.
    L::setCurrent(GetParam().language);
    EXPECT_EQ(LearningLoopDetail::seconds(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, Seconds,
    testing::Values(SecondsCase {"under_one", 0.4, L::Language::En, u"<1 s"_s},
        SecondsCase {"under_one_hebrew", 0.4, L::Language::He, u"פחות משנייה"_s},
        SecondsCase {"zero", 0.0, L::Language::En, u"<1 s"_s},
        SecondsCase {"negative", -3.0, L::Language::En, u"<1 s"_s},
        SecondsCase {"tie_to_even", 1.25, L::Language::En, u"1.2 s"_s},
        SecondsCase {"whole", 2.0, L::Language::En, u"2 s"_s},
        SecondsCase {"twelve", 12.0, L::Language::En, u"12 s"_s},
        SecondsCase {"one_digit", 12.34, L::Language::En, u"12.3 s"_s},
        SecondsCase {"hebrew_suffix_latin_digits", 3.0, L::Language::He, u"3 שנ׳"_s},
        SecondsCase {"russian", 3.0, L::Language::Ru, u"3 с"_s},
        SecondsCase {"grouped", 12345.0, L::Language::En, u"12,345 s"_s},
        SecondsCase {"absent", std::nullopt, L::Language::En, LoopText::unknown()}),
    [](const auto &row) { return std::string(row.param.name); });

struct DollarsCase
{
    const char *name;
    std::optional<double> value;
    QString text;
};

class Dollars : public EnglishRegion, public testing::WithParamInterface<DollarsCase>
{
};

// Precision follows the size of the amount: 0.01234 keeps three decimals as 0.012, 0.5 is padded
// to 0.50, and 1234 is rounded to 1,200 with no decimals. An amount is wrapped in the isolates,
// but the text for an absent one is not.
TEST_P(Dollars, TwoSignificantDigitsInTheRegionsCurrencyLayout)
{
    EXPECT_EQ(LearningLoopDetail::dollars(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, Dollars,
    testing::Values(DollarsCase {"small", 0.01234, ltr + u"$0.012"_s + pop},
        DollarsCase {"half", 0.5, ltr + u"$0.50"_s + pop},
        DollarsCase {"thousands", 1234.0, ltr + u"$1,200"_s + pop},
        DollarsCase {"absent", std::nullopt, LoopText::unknown()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(EnglishRegion, DollarsFollowTheDevicesRegion)
{
    // Replaces the en_US pin of the fixture for this case. The expected text comes from QLocale
    // itself, so the place of the sign and the decimal separator are not spelled out here; the 2
    // is the number of decimals that gives 0.5 two significant digits.
    DeviceRegion::setLocaleForTesting(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(LearningLoopDetail::dollars(0.5),
        ltr + QLocale(QLocale::German, QLocale::Germany).toCurrencyString(0.5, u"$"_s, 2) + pop);
}

TEST_F(EnglishRegion, AccuracyLabelCountsOnlyOnceSomethingWasChecked)
{
    // No metrics at all and a verified count of 0 both give the bare label, so "0/0" is not shown.
    // With 10 verified and no verified_right the missing count reads as 0, and larger counts get
    // the region's digit grouping.
    EXPECT_EQ(LearningLoopDetail::accuracyLabel(std::nullopt), u"Checked accuracy"_s);
    EXPECT_EQ(LearningLoopDetail::accuracyLabel(metricsOf({{u"verified"_s, 0}})), u"Checked accuracy"_s);
    EXPECT_EQ(
        LearningLoopDetail::accuracyLabel(metricsOf({{u"verified"_s, 10}})), u"Checked accuracy (0/10)"_s);
    EXPECT_EQ(
        LearningLoopDetail::accuracyLabel(metricsOf({{u"verified"_s, 1200}, {u"verified_right"_s, 1100}})),
        u"Checked accuracy (1,100/1,200)"_s);
}

TEST_F(EnglishRegion, GainRunsFromBaselineToBestAndItsToneFollowsTheGain)
{
    // Both ends are needed: with only the baseline the result is the unknown text, not half a
    // range. Unlike seconds, percentages keep a zero fraction, so 0.62 becomes "62.0%". One pair
    // of isolates encloses the whole range, which keeps baseline, arrow and best in that order
    // inside right-to-left text.
    const RuxImpact::Metrics both = metricsOf({{u"baseline_holdout"_s, 0.62}, {u"best_holdout"_s, 0.81}});
    EXPECT_EQ(LearningLoopDetail::gain(both), ltr + u"62.0% → 81.0%"_s + pop);
    EXPECT_EQ(LearningLoopDetail::gain(metricsOf({{u"baseline_holdout"_s, 0.62}})), LoopText::unknown());
    EXPECT_EQ(LearningLoopDetail::gain(std::nullopt), LoopText::unknown());
    // The tone comes from quality_gain alone, with neither holdout value present, and it must be
    // above 0; zero, a negative gain and missing metrics are all not green.
    EXPECT_FALSE(LoopEffect::gainIsGreen(metricsOf({{u"quality_gain"_s, 0}})));
    EXPECT_FALSE(LoopEffect::gainIsGreen(metricsOf({{u"quality_gain"_s, -0.1}})));
    EXPECT_TRUE(LoopEffect::gainIsGreen(metricsOf({{u"quality_gain"_s, 0.1}})));
    EXPECT_FALSE(LoopEffect::gainIsGreen(std::nullopt));
}

// The text must yield three parts when cut at the dashes. An empty part is skipped, so a doubled
// dash still gives 09/03, while two parts or no dash at all return the input unchanged.
TEST(ShortDay, ReadsDayAndMonthOfAFullDateOnly)
{
    EXPECT_EQ(LearningLoopDetail::shortDay(u"2025-03-09"_s), u"09/03"_s);
    EXPECT_EQ(LearningLoopDetail::shortDay(u"2025-03"_s), u"2025-03"_s);
    EXPECT_EQ(LearningLoopDetail::shortDay(u"2025--03-09"_s), u"09/03"_s);
    EXPECT_EQ(LearningLoopDetail::shortDay(u"20250309"_s), u"20250309"_s);
}

// ---- the effect card

TEST_F(EnglishRegion, WithoutMetricsEveryTileIsUnknownAndNoChartShows)
{
    // Both lists are sent, though empty, and only metrics is left out, so the unknown tiles result
    // from that one absence.
    const RuxImpact impact = decoded<RuxImpact>({{u"affects"_s, QJsonArray {}}, {u"log"_s, QJsonArray {}}});
    // The test owns the returned card, and deleting it also deletes the children that findChild
    // returns.
    std::unique_ptr<QWidget> card(LoopEffect::effect(impact));
    EXPECT_EQ(card->findChild<QWidget *>(u"learning-loop.effect-chart"_s), nullptr);
    EXPECT_EQ(card->findChild<QWidget *>(u"learning-loop.last-live"_s), nullptr);
    int unknown = 0;
    // The comparison adds 1 for a match and 0 otherwise, so the sum is the number of tiles showing
    // the unknown text.
    for (const QLabel *label : card->findChildren<QLabel *>(u"loop-metric.value"_s))
        unknown += label->text() == LoopText::unknown();
    EXPECT_EQ(unknown, 8);
}

TEST_F(EnglishRegion, IdleDaysHideTheChartButKeepTheLastLiveLine)
{
    QJsonArray days;
    // The day number is padded to two digits, giving 01 to 14, each with 0 decisions.
    for (int i = 1; i <= 14; ++i)
        days.append(
            QJsonObject {{u"day"_s, u"2025-03-%1"_s.arg(i, 2, 10, QChar(u'0'))}, {u"decisions"_s, 0}});
    const RuxImpact impact = decoded<RuxImpact>({{u"affects"_s, QJsonArray {}}, {u"log"_s, QJsonArray {}},
        {u"metrics"_s, QJsonObject {{u"per_day"_s, days}, {u"last_live_at"_s, u"2025-03-14T10:00:00Z"_s}}}});
    // Fourteen entries are not enough for a chart; at least one day needs decisions above 0, as
    // the last check shows with days of 0 and 3.
    EXPECT_FALSE(LoopEffect::hasChart(impact.metrics));
    std::unique_ptr<QWidget> card(LoopEffect::effect(impact));
    EXPECT_EQ(card->findChild<QWidget *>(u"learning-loop.effect-chart"_s), nullptr);
    EXPECT_EQ(card->findChild<QWidget *>(u"learning-loop.effect-chart-header"_s), nullptr);
    // Stops the case here if the label is missing, because the next check dereferences the
    // pointer.
    ASSERT_NE(card->findChild<QLabel *>(u"learning-loop.last-live"_s), nullptr);
    EXPECT_EQ(card->findChild<QLabel *>(u"learning-loop.last-live"_s)->text(),
        u"Last live decision: "_s + ltr + LoopText::date(u"2025-03-14T10:00:00Z"_s) + pop);
    EXPECT_FALSE(LoopEffect::hasChart(metricsOf({{u"per_day"_s, QJsonArray {}}})));
    EXPECT_TRUE(LoopEffect::hasChart(metricsOf({{u"per_day"_s,
        QJsonArray {QJsonObject {{u"day"_s, u"d"_s}, {u"decisions"_s, 0}},
            QJsonObject {{u"day"_s, u"e"_s}, {u"decisions"_s, 3}}}}})));
}

// The days are not sorted, so the 10th stays ahead of the 9th. A day that is no full date is its
// own label, and a negative count is passed on as -5 without being raised to 0.
TEST(EffectChart, OneBarPerDayInTheServersOrderAt150Points)
{
    const BarChart::Data data = LoopEffect::perDay({RuxImpact::Day {u"2025-03-10"_s, 4},
        RuxImpact::Day {u"2025-03-09"_s, 7}, RuxImpact::Day {u"x"_s, -5}});
    EXPECT_EQ(data.labels, (QStringList {u"10/03"_s, u"09/03"_s, u"x"_s}));
    ASSERT_EQ(data.stacks.size(), 1);
    EXPECT_EQ(data.stacks.at(0).values, (QList<double> {4, 7, -5}));
    EXPECT_EQ(data.height, 150);
}

// ---- the effect log and the stages

RuxImpact::Entry entryOf(const QJsonObject &json)
{
    return decoded<RuxImpact::Entry>(json);
}

// The result has three states. A missing outcome gives std::nullopt, which is not equal to false,
// so "not judged" stays apart from "wrong"; any other word, a different capital or an empty string
// is false.
TEST(EffectLog, RightOnlyForTheExactWord)
{
    EXPECT_EQ(LoopEffect::right(entryOf({})), std::nullopt);
    EXPECT_EQ(LoopEffect::right(entryOf({{u"outcome"_s, u"right"_s}})), true);
    EXPECT_EQ(LoopEffect::right(entryOf({{u"outcome"_s, u"Right"_s}})), false);
    EXPECT_EQ(LoopEffect::right(entryOf({{u"outcome"_s, u""_s}})), false);
}

TEST_F(EnglishRegion, AnEmptyLogSaysSoAndAnEntryWithNothingStillShows)
{
    std::unique_ptr<QWidget> empty(LoopEffect::effectLog(
        decoded<RuxImpact>({{u"affects"_s, QJsonArray {}}, {u"log"_s, QJsonArray {}}})));
    EXPECT_NE(empty->findChild<QWidget *>(u"learning-loop.log-empty"_s), nullptr);
    EXPECT_EQ(empty->findChild<QWidget *>(u"learning-loop.log-rows"_s), nullptr);
    std::unique_ptr<QWidget> one(LoopEffect::effectLog(
        decoded<RuxImpact>({{u"affects"_s, QJsonArray {}}, {u"log"_s, QJsonArray {QJsonObject {}}}})));
    // The log is given a size and shown, and pending events are run once, before the labels inside
    // the row are looked up.
    one->resize(500, 400);
    one->show();
    QWidget *rows = one->findChild<QWidget *>(u"learning-loop.log-rows"_s);
    ASSERT_NE(rows, nullptr);
    QCoreApplication::processEvents();
    const QLabel *choice = one->findChild<QLabel *>(u"learning-loop.log-choice"_s);
    ASSERT_NE(choice, nullptr);
    // An entry without a choice shows a question mark, inside the isolates like a real choice.
    EXPECT_EQ(choice->text(), ltr + u"?"_s + pop);
    EXPECT_EQ(one->findChild<QLabel *>(u"learning-loop.log-time"_s)->text(), LoopText::unknown());
    // With no outcome in the entry there is neither a right nor a wrong mark, matching the
    // std::nullopt of LoopEffect::right.
    EXPECT_EQ(one->findChild<QWidget *>(u"learning-loop.log-right"_s), nullptr);
    EXPECT_EQ(one->findChild<QWidget *>(u"learning-loop.log-wrong"_s), nullptr);
}

TEST_F(EnglishRegion, LatencyOfALogEntry)
{
    EXPECT_EQ(LearningLoopDetail::seconds(0.3), u"<1 s"_s);
    EXPECT_EQ(LearningLoopDetail::seconds(3.0), u"3 s"_s);
}

LearningLoop loopOf(const QJsonObject &extra)
{
    QJsonObject json {{u"name"_s, u"x"_s}};
    // insert replaces an existing key, so a case may also override the default name.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return decoded<LearningLoop>(json);
}

// An absent model and an empty one lead to the same fallback title, while a given name is
// isolated. For the line, an absent system2_active means no line at all, which differs from false,
// the resting text.
TEST(Stages, TheSystem2StageNamesItsModelOrTheThinkingBrain)
{
    EXPECT_EQ(LoopEffect::system2Title(loopOf({})), LoopText::system2() + u" · Thinking brain"_s);
    EXPECT_EQ(LoopEffect::system2Title(loopOf({{u"system2_model"_s, u""_s}})),
        LoopText::system2() + u" · Thinking brain"_s);
    EXPECT_EQ(LoopEffect::system2Title(loopOf({{u"system2_model"_s, u"opus"_s}})),
        LoopText::system2() + u" · "_s + ltr + u"opus"_s + pop);
    EXPECT_EQ(LoopEffect::system2Line(loopOf({})), std::nullopt);
    EXPECT_EQ(LoopEffect::system2Line(loopOf({{u"system2_active"_s, true}})), LoopText::improving());
    EXPECT_EQ(LoopEffect::system2Line(loopOf({{u"system2_active"_s, false}})), u"System 2 is resting"_s);
}

// ---- the quality chart

LearningLoopPayload replyOf(const QJsonArray &versions, const QJsonValue &cohort = QJsonValue::Undefined)
{
    QJsonObject loop {{u"name"_s, u"x"_s}};
    // An undefined cohort leaves the key out of the loop altogether, which is how a case asks for
    // a loop without a set.
    if (!cohort.isUndefined())
        loop.insert(u"cohort_id"_s, cohort);
    return decoded<LearningLoopPayload>(
        {{u"loop"_s, loop}, {u"versions"_s, versions}, {u"events"_s, QJsonArray {}}});
}

// current keeps the versions whose cohort_id equals that of the loop. For a loop without one this
// is version 2 alone, not all three. Set "b" has a version but no score, so it exists without
// counting as measured.
TEST(QualityChart, TheCurrentSetAndAnAbsentSetMatchesOnlyAnAbsentSet)
{
    const QJsonArray versions {QJsonObject {{u"version"_s, 1}, {u"cohort_id"_s, u"a"_s}, {u"score"_s, 0.5}},
        QJsonObject {{u"version"_s, 2}, {u"score"_s, 0.6}},
        QJsonObject {{u"version"_s, 3}, {u"cohort_id"_s, u"b"_s}}};
    EXPECT_EQ(LoopQuality::current(replyOf(versions, u"a"_s)).size(), 1);
    ASSERT_EQ(LoopQuality::current(replyOf(versions)).size(), 1);
    // A version holds either a number or a string; std::get throws if the number 2 was decoded as
    // anything but an integer.
    EXPECT_EQ(std::get<qint64>(LoopQuality::current(replyOf(versions)).at(0).version.value), 2);
    EXPECT_FALSE(LoopQuality::measured(LoopQuality::current(replyOf(versions, u"b"_s))));
    EXPECT_TRUE(LoopQuality::measured(LoopQuality::current(replyOf(versions, u"a"_s))));
}

// One version is present but has no score, so it is the lack of measured values, not an empty
// list, that brings up the text.
TEST(QualityChart, NothingMeasuredGivesTheTextNotAnEmptyChart)
{
    const LearningLoopPayload reply = replyOf(QJsonArray {QJsonObject {{u"version"_s, 1}}});
    std::unique_ptr<QWidget> card(LoopQuality::card(reply));
    EXPECT_NE(card->findChild<QWidget *>(u"learning-loop.quality-empty"_s), nullptr);
    EXPECT_EQ(card->findChild<QWidget *>(u"learning-loop.quality-chart"_s), nullptr);
    EXPECT_EQ(card->findChild<QWidget *>(u"learning-loop.quality-set"_s), nullptr);
}

TEST(QualityChart, LabelsInReplyOrderAndEqualLabelsKeepTheirOwnSlots)
{
    // The number 3 and the string "v3" give the same label, and "strict" has no score of either
    // kind. Slots therefore have to go by position: the marks fall in slots 0, 1 and 3, and the
    // second "v3" must not land on the first.
    const QJsonArray versions {QJsonObject {{u"version"_s, 3}, {u"score"_s, 0.5}},
        QJsonObject {{u"version"_s, 4}, {u"holdout_score"_s, 0.7}}, QJsonObject {{u"version"_s, u"strict"_s}},
        QJsonObject {{u"version"_s, u"v3"_s}, {u"score"_s, 2.0}}};
    const auto current = LoopQuality::current(replyOf(versions));
    EXPECT_EQ(LoopQuality::axis(current).labels, (QStringList {u"v3"_s, u"v4"_s, u"strict"_s, u"v3"_s}));
    const LoopQualityChart::Marks marks = LoopQualityChart::marks(current, {400, 210}, TextStyle::caption2());
    // These sizes are asserted because the checks below index into both lists.
    ASSERT_EQ(marks.score.size(), 2);
    ASSERT_EQ(marks.holdout.size(), 1);
    // Left to right in slot order; a score above 1 stands at the top.
    EXPECT_LT(marks.score.at(0).x(), marks.holdout.at(0).x());
    EXPECT_LT(marks.holdout.at(0).x(), marks.score.at(1).x());
    EXPECT_DOUBLE_EQ(marks.score.at(1).y(), marks.axis.plot.top());
    EXPECT_EQ(marks.axis.ticks, (QList<double> {0, 0.25, 0.5, 0.75, 1}));
}

TEST(QualityChart, AboutFiveLabelsOverThreeHundredVersions)
{
    QJsonArray versions;
    // The remainder spreads the scores from 0 up to just under 1.3: version 3 gets 1.11 and
    // version 4 wraps round to 0.18.
    for (int i = 1; i <= 300; ++i)
        versions.append(QJsonObject {{u"version"_s, i}, {u"score"_s, std::fmod(i * 0.37, 1.3)}});
    const auto current = LoopQuality::current(replyOf(versions));
    int shown = 0;
    // A label that is left out is an empty string in the list, so counting the non-empty ones
    // gives the labels drawn.
    for (const QString &label : LoopQuality::axis(current).labels)
        shown += !label.isEmpty();
    EXPECT_EQ(shown, 5);
}

} // namespace

} // namespace loop_effect_test
