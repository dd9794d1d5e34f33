/*
 * Checks the text AutomationPhrases makes from server stamps and reason words, and its answer to
 * whether an instant still lies ahead. Expected dates are built through QVDate and Dates from one
 * shared stamp, so they follow whichever zone the tests run in. The interface language, the device
 * languages and the app clock are state shared between tests: the fixture resets the first two
 * after each of its tests, and the clock test undoes its own shift.
 */
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "connect/automations/automation_phrases.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "core/qv_date.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// 04:30 UTC on 2 March: the evening of 1 March west of Greenwich, so the device's zone decides the day.
const QString stamp = u"2026-03-01T23:30:00-05:00"_s;

QDateTime localMoment()
{
    // The parse result is dereferenced directly, so the stamp has to stay one that QVDate can
    // read.
    return QVDate::parse(stamp)->toLocalTime();
}

QString dateIn(const QLocale &locale)
{
    // The day is taken after the move to local time: 2 March on a device in UTC, 1 March on one at
    // UTC-5.
    return locale.toString(localMoment().date(), Dates::abbreviatedDateFormat(locale));
}

// Serves both as a locale name and as a test-name suffix, which GoogleTest limits to letters,
// digits and underscores.
const char *codeOf(L::Language language)
{
    switch (language) {
    case L::Language::He:
        return "he";
    case L::Language::Ru:
        return "ru";
    case L::Language::En:
        break;
    }
    return "en";
}

class AutomationPhrasesTest : public testing::Test
{
protected:
    // GoogleTest runs this after a failed assertion too, so one test's language does not leak into
    // the next.
    void TearDown() override
    {
        L::setDeviceLanguagesForTesting(std::nullopt);
        L::setCurrent(L::Language::En);
    }
};

// A stamp that QVDate cannot read is shown as the server sent it, never guessed at.
TEST_F(AutomationPhrasesTest, UnreadableStampsComeBackAsTheyCame)
{
    L::setCurrent(L::Language::En);
    for (const QString &text : {u""_s, u"2026-03-01T09:30:00"_s, u"2026-03-01"_s, u"tomorrow"_s,
             u"2026-02-30T09:30:00Z"_s, u"2026-03-01 09:30:00Z"_s}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(AutomationPhrases::day(text), text);
        EXPECT_EQ(AutomationPhrases::dayTime(text), text);
        EXPECT_EQ(AutomationPhrases::runTime(text), text);
        // The prefix stays even when the stamp is unreadable: "tomorrow" gives "Expires tomorrow".
        EXPECT_EQ(AutomationPhrases::expiryLine(text), u"Expires "_s + text);
    }
}

struct LanguageCase
{
    L::Language language;
    // Carries its own separator: a space in English and Russian, a maqaf joined to the date in
    // Hebrew.
    QString expiresPrefix;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LanguageCase.
void PrintTo(const LanguageCase &row, std::ostream *out)
{
    *out << codeOf(row.language);
}

// Adds only the parameter interface, because the fixture already derives from testing::Test;
// TestWithParam would bring in a second copy.
class AutomationPhrasesByLanguage : public AutomationPhrasesTest,
                                    public testing::WithParamInterface<LanguageCase>
{
};

// Dates follow the interface language; run times the device, whatever the language.
TEST_P(AutomationPhrasesByLanguage, DatesInTheInterfaceLocaleRunTimesInTheDevices)
{
    L::setCurrent(GetParam().language);
    const QLocale interface(QString::fromLatin1(codeOf(GetParam().language)));
    EXPECT_EQ(AutomationPhrases::day(stamp), dateIn(interface));
    EXPECT_EQ(AutomationPhrases::expiryLine(stamp), GetParam().expiresPrefix + dateIn(interface));
    EXPECT_EQ(AutomationPhrases::dayTime(stamp), Dates::abbreviatedMoment(localMoment(), interface));
    EXPECT_EQ(AutomationPhrases::runTime(stamp), Dates::abbreviatedMoment(localMoment(), QLocale::system()));
}

INSTANTIATE_TEST_SUITE_P(Languages, AutomationPhrasesByLanguage,
    testing::Values(LanguageCase {L::Language::He, u"פג תוקף ב\u05BE"_s},
        LanguageCase {L::Language::En, u"Expires "_s}, LanguageCase {L::Language::Ru, u"Истекает "_s}),
    [](const auto &row) { return std::string(codeOf(row.param.language)); });

// The locale really changes the words: a Russian interface does not show an English month, and a
// run time does not follow the interface into Russian.
TEST_F(AutomationPhrasesTest, TheLocaleShowsInTheText)
{
    L::setCurrent(L::Language::En);
    const QString english = AutomationPhrases::day(stamp);
    const QString englishMoment = AutomationPhrases::dayTime(stamp);
    const QString englishRun = AutomationPhrases::runTime(stamp);
    L::setCurrent(L::Language::Ru);
    EXPECT_NE(AutomationPhrases::day(stamp), english);
    EXPECT_NE(AutomationPhrases::dayTime(stamp), englishMoment);
    EXPECT_EQ(AutomationPhrases::runTime(stamp), englishRun);
    // On a device set to Russian the two texts would match, so the inequality is checked only
    // elsewhere.
    if (QLocale::system().language() != QLocale::Russian) {
        EXPECT_NE(
            AutomationPhrases::runTime(stamp), Dates::abbreviatedMoment(localMoment(), QLocale(u"ru"_s)));
    }
}

// With no language chosen, a Russian device gives the Russian line and the Russian date.
TEST_F(AutomationPhrasesTest, UnsetLanguageFollowsTheDevice)
{
    // Clears the stored choice first, so that the device list set next decides the language.
    Defaults::remove(u"qv.lang"_s);
    L::setDeviceLanguagesForTesting(QStringList {u"ru-RU"_s});
    EXPECT_EQ(AutomationPhrases::expiryLine(stamp), u"Истекает "_s + dateIn(QLocale(u"ru"_s)));
}

struct AheadCase
{
    const char *name;
    std::optional<QString> runAt;
    bool ahead;
};

using rows::PrintTo; // a failing row prints as its name

class AutomationAhead : public testing::TestWithParam<AheadCase>
{
};

TEST_P(AutomationAhead, OnlyAReadableLaterInstant)
{
    // Seconds with a fraction, here 1772357400.25. The milliseconds must survive: a run at .250
    // equals now and is not ahead, one at .251 is.
    const double now = double(QVDate::parse(u"2026-03-01T09:30:00.250Z"_s)->toMSecsSinceEpoch()) / 1000.0;
    EXPECT_EQ(AutomationPhrases::ahead(GetParam().runAt, now), GetParam().ahead);
}

// Offsets count, not the clock text: 10:30+01:00 is 09:30:00Z, a quarter second before now, while
// 09:30-01:00 is 10:30Z, almost an hour after it.
INSTANTIATE_TEST_SUITE_P(Rows, AutomationAhead,
    testing::Values(AheadCase {"absent", std::nullopt, false}, AheadCase {"empty", u""_s, false},
        AheadCase {"unreadable", u"soon"_s, false}, AheadCase {"noZone", u"2026-03-02T09:30:00"_s, false},
        AheadCase {"equalToNow", u"2026-03-01T09:30:00.250Z"_s, false},
        AheadCase {"fractionLater", u"2026-03-01T09:30:00.251Z"_s, true},
        AheadCase {"sameSecondEarlier", u"2026-03-01T09:30:00Z"_s, false},
        AheadCase {"nextSecond", u"2026-03-01T09:30:01Z"_s, true},
        AheadCase {"earlierByOffset", u"2026-03-01T10:30:00+01:00"_s, false},
        AheadCase {"laterByOffset", u"2026-03-01T09:30:00-01:00"_s, true},
        AheadCase {"past", u"2025-12-31T23:59:59Z"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

// Without a `now`, the app clock decides, so a shifted clock moves the answer.
TEST(AutomationAheadClock, FollowsTheAppClock)
{
    // The clock counts seconds and QDateTime milliseconds, hence the factor 1000; 1800 seconds put
    // the run half an hour ahead.
    const auto inHalfAnHour
        = QDateTime::fromMSecsSinceEpoch(qint64(Clock::shared().now() * 1000) + 1800 * 1000, QTimeZone::utc())
              .toString(Qt::ISODateWithMs);
    EXPECT_TRUE(AutomationPhrases::ahead(inHalfAnHour));
    Clock::shared().shift(3600);
    // Kept in a variable so that the shift is undone before anything is checked. The run now lies
    // half an hour back.
    const bool afterAnHour = AutomationPhrases::ahead(inHalfAnHour);
    Clock::shared().shift(-3600);
    EXPECT_FALSE(afterAnHour);
}

struct ReasonCase
{
    const char *name;
    L::Language language;
    QString word;
    QString label;
};

class AutomationReason : public AutomationPhrasesTest, public testing::WithParamInterface<ReasonCase>
{
};

TEST_P(AutomationReason, KnownWordsMatchExactlyOthersGoToWord)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(AutomationPhrases::reasonLabel(GetParam().word), GetParam().label);
}

// Case shows which path answered: in Russian "expired" gives the capitalised label, "Expired" the
// lower-case state word. A word with no label, such as "superseded", comes back unchanged, and
// empty stays empty.
INSTANTIATE_TEST_SUITE_P(Rows, AutomationReason,
    testing::Values(ReasonCase {"expiredEn", L::Language::En, u"expired"_s, u"Expired"_s},
        ReasonCase {"deletedEn", L::Language::En, u"deleted"_s, u"Deleted"_s},
        ReasonCase {"finishedEn", L::Language::En, u"finished"_s, u"Finished"_s},
        ReasonCase {"expiredHe", L::Language::He, u"expired"_s, u"פג תוקף"_s},
        ReasonCase {"deletedHe", L::Language::He, u"deleted"_s, u"נמחק"_s},
        ReasonCase {"finishedHe", L::Language::He, u"finished"_s, u"הסתיים"_s},
        ReasonCase {"expiredRu", L::Language::Ru, u"expired"_s, u"Истекло"_s},
        ReasonCase {"finishedRu", L::Language::Ru, u"finished"_s, u"Завершено"_s},
        // A capital letter misses the fixed rows: the shared state words answer instead.
        ReasonCase {"capitalExpiredRu", L::Language::Ru, u"Expired"_s, u"истекло"_s},
        ReasonCase {"capitalDeletedHe", L::Language::He, u"Deleted"_s, u"Deleted"_s},
        ReasonCase {"unknownHe", L::Language::He, u"superseded"_s, u"superseded"_s},
        ReasonCase {"emptyEn", L::Language::En, u""_s, u""_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
