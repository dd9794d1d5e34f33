/*
 * Builds model cards and detail pages from hand-made LocalModel values and reads their labels back
 * by object name. Most tests start from a model with only a name and set the few fields under
 * test, so what shows can be traced to those fields. The English fixture pins language and number
 * format, which are process-wide, and puts them back afterwards. Table-driven suites cover
 * decision time, counts by locale and host names, and a last suite saves screenshots on request.
 */
#include "decisions/models/local_model_card.h"
#include "decisions/models/local_model_detail.h"

#include <QDir>
#include <QLabel>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/lang.h"
#include "core/loop_text.h"
#include "decisions/models/model_tiles.h"
#include "kit/card.h"
#include "kit/loop_metric.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "net/screen.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;

namespace local_model_test {

namespace {

// Unicode isolate marks: the first opens a left-to-right run, the second a right-to-left run, and
// pop closes either. Expected strings include them because the widgets put them in the label text.
const QString ltr = u"\u2066"_s;
const QString rtl = u"\u2067"_s;
const QString pop = u"\u2069"_s;

// Takes the first label found under the tile as its value, so the value label must come before the
// caption label. A tile with no labels gives an empty string.
QString valueOf(const QWidget *tile)
{
    const QList<QLabel *> labels = tile->findChildren<QLabel *>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

QString tileText(const QWidget &page, const QString &id)
{
    const auto *tile = page.findChild<LoopMetric *>(id);
    return tile ? valueOf(tile) : u"<none>"_s;
}

LocalModel::Benchmark bench(const QString &version)
{
    LocalModel::Benchmark b;
    b.version = version;
    return b;
}

// The baseline for the tests: everything but the name keeps its default, so an expected unknown
// comes from a field nobody set.
LocalModel onlyName()
{
    LocalModel model;
    model.name = u"nessa-bare"_s;
    return model;
}

// Language and default locale are global to the process. Each test sets both before building
// widgets, and TearDown resets them, which matters after tests such as DecisionCount that change
// the locale themselves.
class English : public testing::Test
{
protected:
    void SetUp() override
    {
        L::setCurrent(L::Language::En);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        QLocale::setDefault(QLocale::c());
    }
};

using LocalModelCardTest = English;

TEST_F(LocalModelCardTest, AModelWithOnlyANameShowsItsNameAndNothingMeasured)
{
    const LocalModelCard card(onlyName());
    const auto *title = card.findChild<QLabel *>(u"local-model.title"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u"nessa-bare"_s);
    EXPECT_EQ(card.findChild<QLabel *>(u"local-model.subtitle"_s), nullptr);
    EXPECT_EQ(card.findChild<QLabel *>(u"local-model.agreement"_s), nullptr);
    // The four tiles stay on the card and read unknown, unlike the subtitle and agreement labels,
    // which are not created at all.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(tileText(card, u"local-model.tile."_s + QString::number(i)), LoopText::unknown()) << i;
    const auto *status = card.findChild<QWidget *>(u"local-model.status"_s);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->accessibleName(), u"Trained, not answering on the phone yet"_s);
}

// One row of the decision time table: the server's median, the rounds' own times, and the exact
// tile text, isolate marks included.
struct TimeCase
{
    const char *name;
    std::optional<double> median;
    QList<std::optional<double>> p50s; // one benchmark each, the last the latest
    QString shown;
};

class DecisionTime : public English, public testing::WithParamInterface<TimeCase>
{
};

// A median that is present is shown whatever its value; without one the last benchmark's time is
// used. With median 0.0 and a round of 850.0 the tile reads "0 ms", so zero counts as a
// measurement and not as absent.
TEST_P(DecisionTime, TheServersMedianWinsElseTheLatestRound)
{
    LocalModel model = onlyName();
    model.nessaDecisionSMedian = GetParam().median;
    if (!GetParam().p50s.isEmpty()) {
        // The list must be given a value before anything is appended through it. A row without
        // times leaves it unset, which covers a model that has no benchmark list.
        model.benchmarks = QList<LocalModel::Benchmark> {};
        for (const std::optional<double> &p50 : GetParam().p50s) {
            // The current size numbers the versions v0, v1 and so on, so they stay distinct.
            LocalModel::Benchmark b = bench(u"v"_s + QString::number(model.benchmarks->size()));
            b.actionMsP50 = p50;
            model.benchmarks->append(b);
        }
    }
    const LocalModelCard card(model);
    EXPECT_EQ(tileText(card, u"local-model.tile.4"_s), GetParam().shown);
}

// In earlier_round_only the last round has no time, and the tile reads unknown: the 850.0 of the
// round before is not used in its place. The 850 and 1500 rows show milliseconds giving way to
// seconds with one decimal.
INSTANTIATE_TEST_SUITE_P(Rows, DecisionTime,
    testing::Values(TimeCase {"p50_850", std::nullopt, {850.0}, u"\u2066850 ms\u2069"_s},
        TimeCase {"p50_1500", std::nullopt, {1500.0}, u"\u20661.5 s\u2069"_s},
        TimeCase {"earlier_round_only", std::nullopt, {850.0, std::nullopt}, LoopText::unknown()},
        TimeCase {"none", std::nullopt, {}, LoopText::unknown()},
        TimeCase {"median_zero_wins", 0.0, {850.0}, u"\u20660 ms\u2069"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Parameters alone give no subtitle; a base is needed. Base and parameters share a single pair of
// marks, and the opening mark follows the direction of the text, so a Hebrew base gets the
// right-to-left one.
TEST_F(LocalModelCardTest, SubtitleJoinsBaseAndParametersInOneIsolate)
{
    LocalModel model = onlyName();
    model.params = u"1.5B"_s;
    EXPECT_EQ(LocalModelCard::subtitle(model), std::nullopt);
    model.base = u"qwen"_s;
    EXPECT_EQ(LocalModelCard::subtitle(model), ltr + u"qwen · 1.5B"_s + pop);
    model.params.reset();
    EXPECT_EQ(LocalModelCard::subtitle(model), ltr + u"qwen"_s + pop);
    model.base = u"מודל"_s;
    EXPECT_EQ(LocalModelCard::subtitle(model), rtl + u"מודל"_s + pop);
}

// An empty list gives no caption, while a round that lacks its agreement figure still gives the
// full sentence with unknown in the number's place.
TEST_F(LocalModelCardTest, TheCaptionReadsTheLatestRoundAlsoWithoutItsAgreement)
{
    LocalModel model = onlyName();
    model.benchmarks = QList<LocalModel::Benchmark> {};
    EXPECT_EQ(LocalModelCard::agreement(model), std::nullopt);
    model.benchmarks->append(bench(u"base"_s));
    EXPECT_EQ(LocalModelCard::agreement(model),
        u"On steps it never saw: "_s + LoopText::unknown() + u" agreement with Rux on the next action."_s);
}

struct CountCase
{
    const char *name;
    QLocale locale;
    QString shown;
};

class DecisionCount : public English, public testing::WithParamInterface<CountCase>
{
};

TEST_P(DecisionCount, FollowsTheDeviceLocaleOnTheCardAndThePage)
{
    // Replaces the locale set by the fixture, and has to come before the widgets are built so that
    // their numbers are formatted with it. 12345 then reads 12,345 or 12.345 on both card and
    // page.
    QLocale::setDefault(GetParam().locale);
    LocalModel model = onlyName();
    model.d7 = LocalModel::Window {};
    model.d7->nessaDecisions = 12345;
    const LocalModelCard card(model);
    EXPECT_EQ(tileText(card, u"local-model.tile.1"_s), ltr + GetParam().shown + pop);
    const LocalModelDetail page(model);
    EXPECT_EQ(tileText(page, u"local-model.window.d7.tile.1"_s), ltr + GetParam().shown + pop);
}

INSTANTIATE_TEST_SUITE_P(Locales, DecisionCount,
    testing::Values(CountCase {"en_US", QLocale(QLocale::English, QLocale::UnitedStates), u"12,345"_s},
        CountCase {"de_DE", QLocale(QLocale::German, QLocale::Germany), u"12.345"_s}),
    [](const auto &row) { return std::string(row.param.name); });

using LocalModelPage = English;

// Rows and the benchmarks section disappear when their data is absent, whereas the window and
// speed tiles remain and read unknown.
TEST_F(LocalModelPage, AModelWithOnlyANameShowsNoRowsAndNoRounds)
{
    const LocalModelDetail page(onlyName());
    EXPECT_EQ(page.findChild<QWidget *>(u"local-model.row.base"_s), nullptr);
    EXPECT_EQ(page.findChild<QWidget *>(u"local-model.row.version"_s), nullptr);
    EXPECT_EQ(page.findChild<QWidget *>(u"local-model.row.host"_s), nullptr);
    EXPECT_EQ(page.findChild<QWidget *>(u"benchmarks"_s), nullptr);
    for (const QString &window : {u"today"_s, u"d7"_s, u"all"_s})
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(tileText(page, u"local-model.window."_s + window + u".tile."_s + QString::number(i)),
                LoopText::unknown())
                << window.toStdString() << i;
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(tileText(page, u"local-model.speed.tile."_s + QString::number(i)), LoopText::unknown())
            << i;
}

// The model lists rounds oldest first and the page turns them round: base, tuned, tuned2 becomes
// tuned2, tuned, base. The round whose version equals servingVersion carries the in-use pill.
TEST_F(LocalModelPage, RoundsRunNewestFirstWithTheServingOneInUse)
{
    LocalModel model = onlyName();
    model.servingVersion = u"tuned2"_s;
    model.benchmarks = QList<LocalModel::Benchmark> {bench(u"base"_s), bench(u"tuned"_s), bench(u"tuned2"_s)};
    // The two rounds get different measurements so that their fourth tiles differ: one with
    // coverageAt99 is captioned for steps at 99% accuracy, one with just confidentAgreeAt09 is
    // captioned "Right when it is sure".
    model.benchmarks->last().coverageAt99 = 0.5;
    model.benchmarks->first().confidentAgreeAt09 = 0.9;
    const LocalModelDetail page(model);
    const auto *rounds = page.findChild<QWidget *>(u"benchmarks"_s);
    ASSERT_NE(rounds, nullptr);
    QStringList order;
    QStringList names;
    QStringList inUse;
    for (const Card *card : rounds->findChildren<Card *>()) {
        order << card->objectName();
        names << card->findChild<QLabel *>(u"local-model.bench.round"_s)->text();
        if (card->findChild<Pill *>(u"local-model.bench.in-use"_s))
            inUse << card->objectName();
    }
    EXPECT_EQ(order,
        (QStringList {
            u"local-model.bench.tuned2"_s, u"local-model.bench.tuned"_s, u"local-model.bench.base"_s}));
    EXPECT_EQ(names,
        (QStringList {u"Round 2: look-alike buttons"_s, u"Round 1: our phone steps"_s,
            u"Nessa as shipped, no training"_s}));
    EXPECT_EQ(inUse, QStringList {u"local-model.bench.tuned2"_s});
    const QList<LoopMetric *> newest
        = rounds->findChild<Card *>(u"local-model.bench.tuned2"_s)->findChildren<LoopMetric *>();
    const QList<LoopMetric *> oldest
        = rounds->findChild<Card *>(u"local-model.bench.base"_s)->findChildren<LoopMetric *>();
    // The counts are asserted first because at(3) below is out of range on a shorter list.
    ASSERT_EQ(newest.size(), 4);
    ASSERT_EQ(oldest.size(), 4);
    // Label 0 is the value, as in valueOf, and label 1 is the caption.
    EXPECT_EQ(newest.at(3)->findChildren<QLabel *>().at(1)->text(), u"Of steps at 99% accuracy"_s);
    EXPECT_EQ(oldest.at(3)->findChildren<QLabel *>().at(1)->text(), u"Right when it is sure"_s);
}

TEST_F(LocalModelPage, AVersionThatMatchesNoRoundShowsTheRowAndNoPill)
{
    LocalModel model = onlyName();
    model.servingVersion = u"tuned9"_s;
    // A null string still counts as a base that is set, so its row is expected below, in contrast
    // to a model whose base was never assigned.
    model.base = QString();
    model.benchmarks = QList<LocalModel::Benchmark> {bench(u"base"_s)};
    const LocalModelDetail page(model);
    const auto *version = page.findChild<QWidget *>(u"local-model.row.version"_s);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->findChild<QLabel *>(u"local-model.row.value"_s)->text(), ltr + u"tuned9"_s + pop);
    EXPECT_NE(page.findChild<QWidget *>(u"local-model.row.base"_s), nullptr);
    EXPECT_EQ(page.findChild<Pill *>(u"local-model.bench.in-use"_s), nullptr);
    // A list that is present but empty gives no benchmarks section, the same as no list. A second
    // page is built to show the changed model.
    model.benchmarks = QList<LocalModel::Benchmark> {};
    const LocalModelDetail empty(model);
    EXPECT_EQ(empty.findChild<QWidget *>(u"benchmarks"_s), nullptr);
}

struct HostCase
{
    const char *name;
    QString host;
    QString shown;
};

class RunsOn : public English, public testing::WithParamInterface<HostCase>
{
};

// The known host server-cpu becomes a readable name without marks. Another host keeps its own
// text, wrapped in an isolate that matches its direction: gpu-box left-to-right, the Hebrew name
// right-to-left.
TEST_P(RunsOn, NamesOurMachinesAndShowsOthersAsTheyCame)
{
    LocalModel model = onlyName();
    model.host = GetParam().host;
    const LocalModelDetail page(model);
    const auto *row = page.findChild<QWidget *>(u"local-model.row.host"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<QLabel *>(u"local-model.row.value"_s)->text(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Hosts, RunsOn,
    testing::Values(HostCase {"server_cpu", u"server-cpu"_s, u"Our server's CPU"_s},
        HostCase {"unknown", u"gpu-box"_s, ltr + u"gpu-box"_s + pop},
        HostCase {"hebrew", u"שרת"_s, rtl + u"שרת"_s + pop}),
    [](const auto &row) { return std::string(row.param.name); });

// Rounds to one digit and keeps a trailing zero, so 3.456 gives 3.5 and 12 gives 12.0. A missing
// value and NaN both read unknown.
TEST(LocalModelSpeedup, HasOneFractionDigitInUsDigitsKeptLeftToRight)
{
    EXPECT_EQ(LocalModelDetail::speedup(3.456), u"\u2066×3.5\u2069"_s);
    EXPECT_EQ(LocalModelDetail::speedup(12), u"\u2066×12.0\u2069"_s);
    EXPECT_EQ(LocalModelDetail::speedup(std::nullopt), LoopText::unknown());
    EXPECT_EQ(LocalModelDetail::speedup(std::nan("")), LoopText::unknown());
}

TEST_F(LocalModelPage, TodayAbsentReadsNotMeasuredOnlyInItsCard)
{
    LocalModel model = onlyName();
    LocalModel::Window window;
    window.nessaDecisions = 5;
    // The cast comes before the shift because a plain int cannot hold this value. The result,
    // 4,611,686,018,427,387,904, checks that large run counts are shown in full, with no narrowing
    // to 32 bits.
    window.runs = qint64(1) << 62;
    model.d7 = window;
    model.all = window;
    // Today is left unset while the other two windows share the same figures, so an unknown there
    // shows that no window borrows from another.
    const LocalModelDetail page(model);
    EXPECT_EQ(tileText(page, u"local-model.window.today.tile.1"_s), LoopText::unknown());
    EXPECT_EQ(tileText(page, u"local-model.window.d7.tile.1"_s), ltr + u"5"_s + pop);
    EXPECT_EQ(tileText(page, u"local-model.window.all.tile.6"_s), ltr + u"4,611,686,018,427,387,904"_s + pop);
}

TEST_F(LocalModelPage, FiveHundredRoundsDraw)
{
    LocalModel model = onlyName();
    model.benchmarks = QList<LocalModel::Benchmark> {};
    for (int i = 0; i < 500; ++i)
        model.benchmarks->append(bench(u"v"_s + QString::number(i)));
    LocalModelDetail page(model);
    page.resize(560, 800);
    page.show();
    // Lets the pending layout and paint events run, so the long page is really drawn before its
    // cards are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(page.findChild<QWidget *>(u"benchmarks"_s)->findChildren<Card *>().size(), 500);
}

// A well-filled model for the screenshots. Its serving version matches the last round, so the page
// has a round in use.
LocalModel demoModel()
{
    LocalModel model;
    model.name = u"nessa-phone"_s;
    model.title = u"Nessa"_s;
    model.base = u"qwen2.5-1.5b"_s;
    model.params = u"1.5B"_s;
    model.host = u"server-cpu"_s;
    model.servingVersion = u"tuned2"_s;
    model.status = u"serving"_s;
    model.ruxPricePerCallUsd = 0.0021;
    LocalModel::Window w;
    w.nessaDecisions = 1210;
    w.ruxDecisions = 330;
    w.nessaShare = 0.786;
    w.savedUsd = 2.54;
    w.ruxSpentUsd = 0.69;
    w.runs = 41;
    model.today = w;
    model.d7 = w;
    model.all = w;
    model.nessaDecisionSMedian = 0.0834;
    model.ruxDecisionSMedian = 1.9;
    model.speedup = 22.8;
    QList<LocalModel::Benchmark> rounds;
    for (const QString &v : {u"base"_s, u"tuned"_s, u"tuned2"_s}) {
        LocalModel::Benchmark b = bench(v);
        // The size is read before the round is added, so accuracy climbs from 0.41 to 0.61 to 0.81
        // over the three rounds.
        b.actionAcc = 0.41 + 0.2 * double(rounds.size());
        b.elementMenu8Acc = 0.5;
        b.elementTournamentAcc = 0.3;
        b.confidentAgreeAt09 = 0.95;
        rounds << b;
    }
    model.benchmarks = rounds;
    return model;
}

class LocalModelShots : public English, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(LocalModelShots, TheCardAndThePage)
{
    // An unset variable and an empty one both skip the test, and the skip returns before any
    // widget is made.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"decisions-local-model"_s);
    const LocalModel model = demoModel();
    QWidget cardHost;
    // The host is the card's parent and deletes it when the test ends, so the card is not deleted
    // by hand.
    auto *card = new LocalModelCard(model, &cardHost);
    cardHost.resize(560, 320);
    card->resize(560, 320);
    cardHost.show();
    shots.save(cardHost, u"card"_s);
    auto *page = new LocalModelDetail(model);
    PageStack stack(page, LocalModelCard::title(model), u"local-model"_s);
    stack.resize(600, 1900);
    stack.show();
    shots.save(stack, u"page"_s);
}

// Runs the screenshots once for each look that everyLook() returns, with shotName naming the runs.
INSTANTIATE_TEST_SUITE_P(Looks, LocalModelShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace local_model_test
