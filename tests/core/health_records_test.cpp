/*
 * Checks how a health summary is decoded from JSON and how workout activities get their keys,
 * titles and symbols. Most decoding tests go through one helper that parses the text and decodes
 * it; some use HealthView::Wire, which holds the summary as an optional part of a larger page.
 * Missing fields fall back to defaults, while a field of the wrong type throws Decode::Error.
 * Titles depend on the current language, which is shared state, so every test that reads them sets
 * it first.
 */
#include <gtest/gtest.h>

#include "core/health_activity.h"
#include "core/health_view.h"
#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace {

// A Decode::Error passes straight through to the caller, which the refusal rows rely on.
HealthView decodeHealth(const char *json)
{
    return HealthView::decode(Json::parse(QByteArray(json)));
}

TEST(HealthViewDecode, AnEmptyObjectGivesTheFallbacks)
{
    const HealthView view = decodeHealth("{}");
    EXPECT_FALSE(view.connected);
    EXPECT_TRUE(view.device.isEmpty());
    EXPECT_EQ(view.last_sync_at, 0);
    EXPECT_EQ(view.total_workouts, 0);
    EXPECT_EQ(view.streak, 0);
    // A window is optional, so a page without one can be told apart from a week in which nothing
    // happened.
    EXPECT_FALSE(view.week);
    EXPECT_FALSE(view.month);
    EXPECT_TRUE(view.by_activity.isEmpty());
    EXPECT_TRUE(view.workouts.isEmpty());
}

TEST(HealthViewDecode, WindowsAndListsFollowTheirRules)
{
    EXPECT_FALSE(decodeHealth(R"({"week": null})").week);
    // An empty object is a present window with every value at its default, unlike null on the line
    // above, which gives no window.
    const HealthView zeros = decodeHealth(R"({"week": {}})");
    ASSERT_TRUE(zeros.week);
    EXPECT_EQ(*zeros.week, HealthView::Window {});
    EXPECT_TRUE(decodeHealth(R"({"workouts": null})").workouts.isEmpty());
    const HealthView one = decodeHealth(R"({"workouts": [{}], "streak": 3})");
    // Stops the test here if the list is empty, since first() below needs an element.
    ASSERT_EQ(one.workouts.size(), 1);
    EXPECT_TRUE(one.workouts.first().uuid.isEmpty());
    // Without a uuid the id is empty too; QString() compares equal to any empty string, null or
    // not.
    EXPECT_EQ(one.workouts.first().id(), QString());
    EXPECT_EQ(one.streak, 3.0);
    const HealthView full = decodeHealth(
        R"({"connected": true, "device": "iPhone", "month": {"steps": 12000, "avg_hr": 140.5},
            "by_activity": [{"activity": "running", "count": 2, "minutes": 80, "kcal": 700}],
            "workouts": [{"uuid": "A", "activity": "yoga", "start_at": 10, "max_hr": 120, "source": "Watch"}]})");
    EXPECT_TRUE(full.connected);
    EXPECT_EQ(full.month->steps, 12000);
    EXPECT_EQ(full.month->avg_hr, 140.5);
    EXPECT_EQ(full.by_activity.first().kcal, 700);
    EXPECT_EQ(full.workouts.first().max_hr, 120);
    EXPECT_EQ(full.workouts.first().source, u"Watch"_s);
}

// Each pair holds the row's name, then the JSON that must be refused.
class HealthViewRefusals : public testing::TestWithParam<std::pair<const char *, const char *>>
{
};

TEST_P(HealthViewRefusals, FailTheWholePage)
{
    // One bad field refuses the whole summary; no partly filled view comes back.
    EXPECT_THROW(decodeHealth(GetParam().second), Decode::Error);
    // The page fails the same way when the summary comes inside it.
    const QByteArray page = "{\"health\": " + QByteArray(GetParam().second) + "}";
    EXPECT_THROW(HealthView::Wire::decode(Json::parse(page)), Decode::Error);
}

// Numbers are not read out of text, so "3" fails where 3 is accepted. A null list reads as empty,
// but a null inside the list is an error.
INSTANTIATE_TEST_SUITE_P(Rows, HealthViewRefusals,
    testing::Values(std::pair {"streakAsText", R"({"streak": "3"})"},
        std::pair {"nullWorkout", R"({"workouts": [null]})"}, std::pair {"weekAsNumber", R"({"week": 7})"},
        std::pair {"listAsNumber", R"({"by_activity": 1})"}),
    [](const auto &info) { return std::string(info.param.first); });

// Absent and null both mean no summary, while an empty object is a summary made of fallbacks.
TEST(HealthViewDecode, TheWireHoldsAnAbsentOrPresentSummary)
{
    EXPECT_FALSE(HealthView::Wire::decode(Json::parse("{}")).health);
    EXPECT_FALSE(HealthView::Wire::decode(Json::parse(R"({"health": null})")).health);
    EXPECT_TRUE(HealthView::Wire::decode(Json::parse(R"({"health": {}})")).health);
}

struct ActivityRow
{
    const char *name;
    QString key;
    QString en;
    QString symbol;
};

class HealthActivityRows : public testing::TestWithParam<ActivityRow>
{
};

TEST_P(HealthActivityRows, GiveTheirTitleAndSymbol)
{
    // Titles are expected in English, and nothing here puts the language back, so the test can't
    // count on what an earlier one left.
    L::setCurrent(L::Language::En);
    EXPECT_EQ(HealthActivity::title(GetParam().key), GetParam().en);
    EXPECT_EQ(HealthActivity::symbol(GetParam().key), GetParam().symbol);
}

// Several keys may share a title or a symbol: kickboxing reads as Boxing, and both dances look the
// same. Keys match by exact case, so "Running" gets the same fallback as "other".
INSTANTIATE_TEST_SUITE_P(Rows, HealthActivityRows,
    testing::Values(ActivityRow {"kickboxing", u"kickboxing"_s, u"Boxing"_s, u"figure.boxing"_s},
        ActivityRow {"martialArts", u"martialArts"_s, u"Martial arts"_s, u"figure.boxing"_s},
        ActivityRow {"wrongCase", u"Running"_s, u"Workout"_s, u"figure.mixed.cardio"_s},
        ActivityRow {"other", u"other"_s, u"Workout"_s, u"figure.mixed.cardio"_s},
        ActivityRow {"cardioDance", u"cardioDance"_s, u"Dance"_s, u"figure.dance"_s},
        ActivityRow {"socialDance", u"socialDance"_s, u"Dance"_s, u"figure.dance"_s},
        ActivityRow {"paddleSports", u"paddleSports"_s, u"Paddling"_s, u"figure.rower"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HealthActivity, EveryKeyTravelsAndNamesItself)
{
    L::setCurrent(L::Language::En);
    // Must stop the test on a mismatch: the loop indexes raws, which has 32 entries, by this
    // count.
    ASSERT_EQ(HealthActivity::count(), 32);
    // In the same order as keyAt, so raws[i] must map to keyAt(i). A new activity needs its number
    // at the matching place here and a higher count above.
    const int raws[] = {37, 52, 13, 46, 24, 57, 66, 77, 20, 50, 63, 59, 11, 16, 35, 44, 73, 62, 80, 8, 65, 28,
        48, 41, 6, 64, 29, 78, 9, 45, 31, 21};
    for (int i = 0; i < HealthActivity::count(); ++i) {
        const QString key = HealthActivity::keyAt(i);
        EXPECT_EQ(HealthActivity::key(raws[i]), key);
        // The fallback title would mean that the key has no title of its own.
        EXPECT_NE(HealthActivity::title(key), u"Workout"_s) << key.toStdString();
        EXPECT_NE(HealthActivity::symbol(key), QString()) << key.toStdString();
    }
    // A number outside the list maps to "other" rather than to an empty key.
    EXPECT_EQ(HealthActivity::key(1), u"other"_s); // archery
}

TEST(HealthActivity, TitlesFollowTheLanguage)
{
    L::setCurrent(L::Language::He);
    EXPECT_EQ(HealthActivity::title(u"highIntensityIntervalTraining"_s), u"HIIT"_s);
    EXPECT_EQ(HealthActivity::title(u"running"_s), u"ריצה"_s);
    EXPECT_EQ(HealthActivity::title(u"nothing"_s), u"אימון"_s);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(HealthActivity::title(u"highIntensityIntervalTraining"_s), u"HIIT"_s);
    // Two activities share one Russian title but have separate English ones, as the last check
    // shows, so a title can't serve to identify an activity.
    EXPECT_EQ(HealthActivity::title(u"rowing"_s), HealthActivity::title(u"paddleSports"_s));
    EXPECT_EQ(HealthActivity::title(u"nothing"_s), u"Тренировка"_s);
    L::setCurrent(L::Language::En);
    EXPECT_EQ(HealthActivity::title(u"highIntensityIntervalTraining"_s), u"HIIT"_s);
    EXPECT_NE(HealthActivity::title(u"rowing"_s), HealthActivity::title(u"paddleSports"_s));
}

} // namespace
