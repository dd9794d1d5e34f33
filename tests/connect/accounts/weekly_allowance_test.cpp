/*
 * Exercises AccountWeeklyUsageView on two levels: its static text functions are called directly,
 * and a real widget is fed through setUsage and then inspected through its child labels and bar.
 * Most checks are tables of named rows, so a new case is usually one more row rather than a new
 * test. The current language is shared by the whole process, and several tables expect English
 * without setting it, so the common fixture restores it after each test. The picture tests at the
 * end compare no pixels; they save images for a person to look at, and run only on request.
 */
#include "connect/accounts/weekly_allowance.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/skins.h"
#include "kit/thin_bar.h"
#include "support/printers.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;

namespace weekly_allowance_test {

namespace {

using Language = L::Language;
using Usage = std::optional<AccountWeeklyUsage>;

// NaN compares false with everything, so a range check written as "below 0 or above 100" would let
// it through. The rows using these constants pin down that such a percentage is refused.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The result always holds a value, even with only a status given. The case of no usage at all is
// written as std::nullopt or Usage() instead.
Usage usage(const QString &status, std::optional<double> percent = std::nullopt,
    std::optional<QString> resetsAt = std::nullopt)
{
    return AccountWeeklyUsage {status, percent, std::move(resetsAt)};
}

// Tests may change the language freely and need not put it back, even when an assertion ends them
// early, because TearDown still runs. Without this, a Russian or Hebrew test would break the
// English texts expected by whichever test ran next.
class WeeklyAllowanceTest : public testing::Test
{
protected:
    void TearDown() override
    {
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(Language::En);
    }
};

// This and the two finders below search by type and object name, and give null when nothing
// matches. Renaming a child in the view therefore breaks these tests, though nothing a user sees
// has changed.
QLabel *line(const AccountWeeklyUsageView &view)
{
    return view.findChild<QLabel *>(u"weekly-usage-text"_s);
}
QLabel *resets(const AccountWeeklyUsageView &view)
{
    return view.findChild<QLabel *>(u"weekly-usage-resets"_s);
}
ThinBar *bar(const AccountWeeklyUsageView &view)
{
    return view.findChild<ThinBar *>(u"weekly-usage-bar"_s);
}

// ---- the first row

const QString unavailable = u"Weekly remaining unavailable"_s;
const QString reconnect = u"Weekly remaining: reconnect required"_s;

// The text is the English one. The fraction is the unrounded percentage divided by 100, so it can
// differ slightly from the number in the text.
struct FormCase
{
    const char *name;
    Usage usage;
    QString text;
    std::optional<double> fraction; // the bar's fill; none when there is no bar
};

class WeeklyForms : public WeeklyAllowanceTest, public testing::WithParamInterface<FormCase>
{
};

TEST_P(WeeklyForms, OneOfThreeFirstRows)
{
    const FormCase &row = GetParam();
    AccountWeeklyUsageView view;
    view.setUsage(row.usage);
    view.show();
    // All three children must exist in every form, since the view hides the bar and reset row
    // instead of leaving them out. Asserting here stops the test before a null pointer is used
    // below.
    ASSERT_TRUE(line(view) && bar(view) && resets(view));
    EXPECT_EQ(line(view)->text(), row.text);
    EXPECT_EQ(bar(view)->isVisible(), row.fraction.has_value());
    if (row.fraction) {
        EXPECT_DOUBLE_EQ(bar(view)->fraction(), *row.fraction);
        EXPECT_EQ(bar(view)->accessibleName(), u"Weekly remaining"_s);
        // The description is the text after the first ": ", so "Weekly remaining: 42.5%" leaves
        // "42.5%".
        EXPECT_EQ(bar(view)->accessibleDescription(), row.text.section(u": "_s, 1));
    }
    // No row of this table gives a reset time, so the reset row has to stay hidden whatever the
    // first row shows.
    EXPECT_FALSE(resets(view)->isVisible());
}

// Rounding touches the text alone: 99.96 reads 100% while the bar fills to 0.9996. Values outside
// 0 to 100 are refused, not clamped, so 100.5 gives the unavailable text and no bar. Negative zero
// counts as zero and prints no minus sign. Status words match by exact case, and "reconnect" wins
// over any percentage sent with it.
INSTANTIATE_TEST_SUITE_P(Rows, WeeklyForms,
    testing::Values(FormCase {"noUsage", std::nullopt, unavailable, std::nullopt},
        FormCase {"zero", usage(u"available"_s, 0.0), u"Weekly remaining: 0%"_s, 0.0},
        FormCase {"negativeZero", usage(u"available"_s, -0.0), u"Weekly remaining: 0%"_s, 0.0},
        FormCase {"full", usage(u"available"_s, 100.0), u"Weekly remaining: 100%"_s, 1.0},
        FormCase {"half", usage(u"available"_s, 42.5), u"Weekly remaining: 42.5%"_s, 0.425},
        FormCase {"tinyFractionDropped", usage(u"available"_s, 42.04), u"Weekly remaining: 42%"_s, 0.4204},
        FormCase {"oneDigitOnly", usage(u"available"_s, 7.25), u"Weekly remaining: 7.3%"_s, 0.0725},
        FormCase {"roundsUpToWhole", usage(u"available"_s, 99.96), u"Weekly remaining: 100%"_s, 0.9996},
        FormCase {"overFull", usage(u"available"_s, 100.5), unavailable, std::nullopt},
        FormCase {"negative", usage(u"available"_s, -1.0), unavailable, std::nullopt},
        FormCase {"notANumber", usage(u"available"_s, nan), unavailable, std::nullopt},
        FormCase {"infinite", usage(u"available"_s, infinity), unavailable, std::nullopt},
        FormCase {"negativeInfinite", usage(u"available"_s, -infinity), unavailable, std::nullopt},
        FormCase {"noPercent", usage(u"available"_s), unavailable, std::nullopt},
        FormCase {"capitalised", usage(u"Available"_s, 50.0), unavailable, std::nullopt},
        FormCase {"reconnectWithPercent", usage(u"reconnect"_s, 50.0), reconnect, std::nullopt},
        FormCase {"reconnect", usage(u"reconnect"_s), reconnect, std::nullopt},
        FormCase {"reconnectCapitalised", usage(u"Reconnect"_s, 50.0), unavailable, std::nullopt},
        FormCase {"otherWord", usage(u"error"_s, 50.0), unavailable, std::nullopt},
        FormCase {"noStatus", usage(QString(), 50.0), unavailable, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// A view given a new usage shows only the new one: no bar or reset row left over.
TEST_F(WeeklyAllowanceTest, NewUsageReplacesTheOld)
{
    AccountWeeklyUsageView view;
    view.show();
    view.setUsage(usage(u"available"_s, 30.0, u"2026-03-01T09:30:00Z"_s));
    // Proves both parts were showing first; otherwise the checks that they are gone could pass
    // without anything having been hidden.
    ASSERT_TRUE(bar(view)->isVisible() && resets(view)->isVisible());
    view.setUsage(std::nullopt);
    EXPECT_EQ(line(view)->text(), unavailable);
    EXPECT_FALSE(bar(view)->isVisible());
    EXPECT_FALSE(resets(view)->isVisible());
}

// ---- languages

struct LanguageCase
{
    const char *name;
    Language language;
    QString title;
    QString available; // of 7.25
    QString reconnect;
    QString unavailable;
    QString resetsPrefix;
    Qt::Alignment edge;
};

class WeeklyLanguages : public WeeklyAllowanceTest, public testing::WithParamInterface<LanguageCase>
{
};

TEST_P(WeeklyLanguages, TextsNumbersAndEdge)
{
    const LanguageCase &row = GetParam();
    // Set before any text is asked for and before the view is built, so both the static functions
    // and the widget work in the row's language.
    L::setCurrent(row.language);
    EXPECT_EQ(AccountWeeklyUsageView::title(), row.title);
    EXPECT_EQ(AccountWeeklyUsageView::lineText(usage(u"available"_s, 7.25)), row.available);
    EXPECT_EQ(AccountWeeklyUsageView::lineText(usage(u"reconnect"_s, 7.25)), row.reconnect);
    EXPECT_EQ(AccountWeeklyUsageView::lineText(std::nullopt), row.unavailable);
    // Passing UTC keeps the result independent of the machine's time zone. Only the prefix and the
    // year are checked, which leaves the wording of the date in each language open.
    const std::optional<QString> reset = AccountWeeklyUsageView::resetText(
        usage(u"available"_s, 7.25, u"2026-03-01T09:30:00Z"_s), QTimeZone::utc());
    ASSERT_TRUE(reset);
    EXPECT_TRUE(reset->startsWith(row.resetsPrefix)) << reset->toStdString();
    EXPECT_TRUE(reset->contains(u"2026"_s)) << reset->toStdString();

    AccountWeeklyUsageView view;
    view.setUsage(usage(u"available"_s, 7.25, u"2026-03-01T09:30:00Z"_s));
    EXPECT_EQ(line(view)->text(), row.available);
    EXPECT_EQ(bar(view)->accessibleName(), row.title);
    // The mask drops the vertical flags but keeps AlignAbsolute. That flag stops Qt from swapping
    // left and right in a right-to-left layout, so Hebrew is expected at the true right edge.
    EXPECT_EQ(line(view)->alignment() & Qt::AlignHorizontal_Mask, row.edge);
    EXPECT_EQ(resets(view)->alignment() & Qt::AlignHorizontal_Mask, row.edge);
}

INSTANTIATE_TEST_SUITE_P(Rows, WeeklyLanguages,
    testing::Values(LanguageCase {"english", Language::En, u"Weekly remaining"_s, u"Weekly remaining: 7.3%"_s,
                        reconnect, unavailable, u"Resets: "_s, Qt::AlignLeft | Qt::AlignAbsolute},
        LanguageCase {"hebrew", Language::He, u"יתרה שבועית"_s, u"יתרה שבועית: 7.3%"_s,
            u"יתרה שבועית: נדרש חיבור מחדש"_s, u"היתרה השבועית אינה זמינה"_s, u"מתאפס: "_s,
            Qt::AlignRight | Qt::AlignAbsolute},
        // Russian writes a decimal comma, still with one fraction digit.
        LanguageCase {"russian", Language::Ru, u"Осталось на неделю"_s, u"Осталось на неделю: 7,3%"_s,
            u"Осталось на неделю: войдите снова"_s, u"Остаток на неделю недоступен"_s, u"Сброс: "_s,
            Qt::AlignLeft | Qt::AlignAbsolute}),
    [](const auto &row) { return std::string(row.param.name); });

struct PercentCase
{
    const char *name;
    double percent;
    QString english;
    QString russian;
};

class WeeklyPercent : public WeeklyAllowanceTest, public testing::WithParamInterface<PercentCase>
{
};

// The first check relies on English being current when the test starts; the switch to Russian must
// come after it.
TEST_P(WeeklyPercent, AtMostOneFractionDigit)
{
    EXPECT_EQ(AccountWeeklyUsageView::percentText(GetParam().percent), GetParam().english);
    L::setCurrent(Language::Ru);
    EXPECT_EQ(AccountWeeklyUsageView::percentText(GetParam().percent), GetParam().russian);
}

// 7.25 is exact in binary, so it is a true tie, and it is expected to go up to 7.3. The rows 10
// and 100 guard against dropping a trailing ".0" in a way that also eats the zeros of whole
// numbers.
INSTANTIATE_TEST_SUITE_P(Rows, WeeklyPercent,
    testing::Values(PercentCase {"whole", 42, u"42"_s, u"42"_s},
        PercentCase {"half", 42.5, u"42.5"_s, u"42,5"_s}, PercentCase {"nearWhole", 42.04, u"42"_s, u"42"_s},
        PercentCase {"twoDigits", 7.25, u"7.3"_s, u"7,3"_s}, PercentCase {"tiny", 0.04, u"0"_s, u"0"_s},
        PercentCase {"hundred", 100, u"100"_s, u"100"_s}, PercentCase {"ten", 10, u"10"_s, u"10"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the reset row

struct ResetCase
{
    const char *name;
    std::optional<QString> resetsAt;
    std::optional<QString> english; // read in UTC
};

class WeeklyReset : public WeeklyAllowanceTest, public testing::WithParamInterface<ResetCase>
{
};

const QString nineThirty = u"Resets: Mar 1, 2026, 9:30 AM"_s;

// Four forms are tried for each time: a valid percentage, a reconnect, an unknown status and a
// percentage out of range. The last two show the unavailable text, yet must still show when the
// allowance resets.
TEST_P(WeeklyReset, UnderEveryForm)
{
    const ResetCase &row = GetParam();
    // The reset row does not depend on the first row's form.
    for (const Usage &shown :
        {usage(u"available"_s, 42.5, row.resetsAt), usage(u"reconnect"_s, 42.5, row.resetsAt),
            usage(u"exhausted"_s, std::nullopt, row.resetsAt), usage(u"available"_s, 101.0, row.resetsAt)}) {
        EXPECT_EQ(AccountWeeklyUsageView::resetText(shown, QTimeZone::utc()), row.english)
            << shown->status.toStdString();
        AccountWeeklyUsageView view;
        view.setUsage(shown);
        view.show();
        EXPECT_EQ(resets(view)->isVisible(), row.english.has_value()) << shown->status.toStdString();
        if (row.english) {
            // The widget is given no zone, so its text is compared with resetText called without
            // one. A fixed string here would pass only on machines in a matching time zone.
            EXPECT_EQ(resets(view)->text(), AccountWeeklyUsageView::resetText(shown));
        }
    }
}

// An offset is converted, so 12:30 at +03:00 is 9:30 in UTC, and fractions of a second are
// accepted but not shown. A time without a zone gives no reset row, since it does not name one
// instant.
INSTANTIATE_TEST_SUITE_P(Rows, WeeklyReset,
    testing::Values(ResetCase {"plain", u"2026-03-01T09:30:00Z"_s, nineThirty},
        ResetCase {"fraction", u"2026-03-01T09:30:00.250Z"_s, nineThirty},
        ResetCase {"offsetSameInstant", u"2026-03-01T12:30:00+03:00"_s, nineThirty},
        ResetCase {"afternoon", u"2026-11-20T17:05:00Z"_s, u"Resets: Nov 20, 2026, 5:05 PM"_s},
        ResetCase {"noZone", u"2026-03-01T09:30:00"_s, std::nullopt},
        ResetCase {"dateOnly", u"2026-03-01"_s, std::nullopt},
        ResetCase {"word", u"next Monday"_s, std::nullopt}, ResetCase {"empty", QString(), std::nullopt},
        ResetCase {"absent", std::nullopt, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// The day follows the given zone, not UTC: late on the 1st in UTC is the 2nd in Tokyo.
TEST_F(WeeklyAllowanceTest, ResetDayInTheDevicesZone)
{
    const auto late = usage(u"available"_s, 10.0, u"2026-03-01T20:00:00Z"_s);
    // Tokyo is nine hours ahead of UTC, so 20:00 on the 1st becomes 5:00 on the 2nd.
    EXPECT_EQ(
        AccountWeeklyUsageView::resetText(late, QTimeZone("Asia/Tokyo")), u"Resets: Mar 2, 2026, 5:00 AM"_s);
}

// ---- pictures

class WeeklyShots : public WeeklyAllowanceTest, public testing::WithParamInterface<ShotCase>
{
protected:
    // Appearance, layout direction and palette belong to the whole application, so they are put
    // back here for the tests that follow. This also runs after a skipped test.
    void TearDown() override
    {
        WeeklyAllowanceTest::TearDown();
        Defaults::remove(u"qv.appearance"_s);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Appearance::resetForTesting();
        QApplication::setPalette(QPalette());
    }
};

TEST_P(WeeklyShots, EveryForm)
{
    // An unset and an empty variable both skip, before any window is made.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "set QV_SHOTS_DIR to look at the pictures";
    const Shots shots(GetParam(), u"weekly-allowance"_s, QString());
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Skins::current().panel.resolve());
    page.setPalette(palette);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(18);
    for (const Usage &shown : {usage(u"available"_s, 42.5, u"2026-03-01T09:30:00Z"_s),
             usage(u"available"_s, 100.0), usage(u"available"_s, 7.25, u"2026-03-01T09:30:00.250Z"_s),
             usage(u"reconnect"_s, 50.0, u"2026-03-01T09:30:00Z"_s), Usage()}) {
        auto *view = new AccountWeeklyUsageView;
        view->setUsage(shown);
        // The layout hands the view to the page, which deletes it; that is why a plain new is
        // enough.
        column->addWidget(view);
    }
    // Takes up the spare height, so the views stay packed at the top instead of spreading apart.
    column->addStretch();
    page.resize(320, 260);
    page.show();
    // Waits until the window is really on screen before the picture is taken, and gives up without
    // saving if that never happens.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    shots.save(page, u"forms"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, WeeklyShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace weekly_allowance_test
