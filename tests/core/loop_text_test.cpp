/*
 * Checks the texts LoopText returns against tables of expected strings, in English, Hebrew and
 * Russian and in regions that write numbers and dates differently. The calls pass no language,
 * region or time zone, so a test first builds an InLook, and for dates also an InZone, and keeps
 * it alive while it calls. Language picks the words, and the region picks the form of figures and
 * dates. The tests at the end cover the direction marks put around a text and need no such setup.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QGlyphRun>
#include <QLocale>
#include <QRawFont>
#include <QTextLayout>

#include <limits>
#include <optional>
#include <ostream>
#include <tuple>

#include "core/bidi.h"
#include "core/loop_text.h"
#include "decision_looks.h"
#include "support/in_zone.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace loop_text_test_cases {

// These characters are invisible on screen, so the expected strings spell them by name. German
// writes nbsp between a number and its percent sign; lri and rli open an isolated left-to-right or
// right-to-left stretch, which pdi closes; rlo forces right-to-left order on what follows.
const QString nbsp = QString(QChar(0x00A0));
const QString lri = QString(QChar(0x2066));
const QString rli = QString(QChar(0x2067));
const QString pdi = QString(QChar(0x2069));
const QString rlo = QString(QChar(0x202E));

// Rows fill this by position, so reordering the fields would still compile and would pair phrases
// with the wrong language.
struct Three
{
    QString en;
    QString he;
    QString ru;

    // A language other than Hebrew or Russian falls through to English. The result refers to a
    // field, so the Three must outlive it.
    const QString &in(L::Language language) const
    {
        return language == L::Language::He ? he : language == L::Language::Ru ? ru : en;
    }
};

// A language added here also needs a field in Three and a branch in its in(), which would
// otherwise answer with English.
const std::vector<L::Language> &languages()
{
    static const std::vector<L::Language> all {L::Language::En, L::Language::He, L::Language::Ru};
    return all;
}

// ---- fixed texts

struct FixedCase
{
    // Becomes part of the test's name, so it has to be unique among the rows and made of letters,
    // digits or underscores.
    const char *name;
    // The row stores the function and not its result: the call has to wait until the test body has
    // set the language.
    QString (*member)();
    Three shown;
};

class LoopTextFixed : public testing::TestWithParam<FixedCase>
{
};

TEST_P(LoopTextFixed, SpeakEachLanguage)
{
    for (const L::Language language : languages()) {
        // The region stays American on each pass, so a difference between passes comes from the
        // language alone.
        InLook in(language, QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(GetParam().member(), GetParam().shown.in(language)) << int(language);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LoopTextFixed,
    testing::Values(
        FixedCase {"unknown", &LoopText::unknown, {u"Not measured"_s, u"טרם נמדד"_s, u"Нет данных"_s}},
        FixedCase {"refresh", &LoopText::refresh, {u"Refresh"_s, u"רענון"_s, u"Обновить"_s}},
        FixedCase {"system2", &LoopText::system2, {u"System 2"_s, u"מערכת 2"_s, u"Система 2"_s}},
        FixedCase {
            "improving", &LoopText::improving, {u"Improving now"_s, u"משפרת עכשיו"_s, u"Улучшает сейчас"_s}},
        FixedCase {"resting", &LoopText::resting, {u"Resting"_s, u"נחה"_s, u"Отдыхает"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- score: the region's percentage, not the language's

struct ScoreCase
{
    const char *name;
    // A ratio, not a percentage: 0.873 is expected as 87.3%.
    double value;
    QString enUS;
    QString deDE;
};

using rows::PrintTo; // a failing row prints as its name

class LoopTextScore : public testing::TestWithParam<std::tuple<ScoreCase, DecisionLook>>
{
};

TEST_P(LoopTextScore, OneDigitInTheRegion)
{
    const auto &[row, look] = GetParam();
    InLook in(look);
    // The region alone picks the figure and the language alone decides on the isolate, so Hebrew
    // with a German region expects "87,3 %" between lri and pdi.
    const QString written = look.german() ? row.deDE : row.enUS;
    // Hebrew keeps the figure in a left-to-right isolate, so its sign stays after the digits.
    EXPECT_EQ(LoopText::score(row.value), look.language == L::Language::He ? lri + written + pdi : written);
}

// A percentage in a Hebrew sentence once drew its sign before the digits ("% 87,3") on a region
// that writes a space before it.
struct DrawnCase
{
    const char *name;
    QLocale region;
    double percent;
};

// Compares drawn positions, because the order of characters in a QString does not tell where the
// bidirectional algorithm will place them.
class LoopTextPercentDrawn : public testing::TestWithParam<DrawnCase>
{
};

// The x of the first glyph Qt draws for `unit` in `text`, laid out in a right-to-left paragraph.
std::optional<qreal> drawnAt(const QString &text, QChar unit)
{
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    // Only one line is created, so the text has to fit this width; whatever did not fit would get
    // no glyphs and seem not to be drawn.
    layout.createLine().setLineWidth(4000);
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        // Glyph numbers belong to one font, and Qt may take Hebrew and digits from different
        // fonts, so the character is looked up again in each run's own font.
        const QList<quint32> wanted = run.rawFont().glyphIndexesForString(QString(unit));
        const QList<quint32> glyphs = run.glyphIndexes();
        for (qsizetype i = 0; !wanted.isEmpty() && i < glyphs.size(); ++i) {
            if (glyphs[i] == wanted.first())
                return run.positions().at(i).x();
        }
    }
    // Kept apart from 0, which is a valid position for a glyph.
    return std::nullopt;
}

TEST_P(LoopTextPercentDrawn, TheSignStaysRightOfTheDigitsInHebrew)
{
    InLook in(L::Language::He, GetParam().region);
    const std::optional<QString> figure = LoopText::percent(GetParam().percent, 1);
    ASSERT_TRUE(figure);
    // Hebrew on both sides puts the figure inside right-to-left text, where a percent sign without
    // protection can move to the left of the digits.
    const QString sentence = u"ציון "_s + *figure + u" השבוע"_s;
    // The 8 is the first digit of 87.3 and so the leftmost. As x grows to the right, a sign drawn
    // in front of the digits would have the smaller x.
    const std::optional<qreal> digit = drawnAt(sentence, u'8');
    const std::optional<qreal> sign = drawnAt(sentence, u'%');
    ASSERT_TRUE(digit && sign);
    EXPECT_GT(*sign, *digit) << sentence.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, LoopTextPercentDrawn,
    testing::Values(DrawnCase {"german", QLocale(QLocale::German, QLocale::Germany), 87.3},
        DrawnCase {"russian", QLocale(QLocale::Russian, QLocale::Russia), 87.3},
        DrawnCase {"american", QLocale(QLocale::English, QLocale::UnitedStates), 87.3}),
    [](const auto &row) { return std::string(row.param.name); });

// Each row meets each look. The value 123.456 is expected as 12,345.6% or 12.345,6 %, so a score
// above 1 is not capped and the region also picks the grouping mark.
INSTANTIATE_TEST_SUITE_P(Rows, LoopTextScore,
    testing::Combine(testing::Values(ScoreCase {"fraction", 0.873, u"87.3%"_s, u"87,3"_s + nbsp + u"%"_s},
                         ScoreCase {"whole", 1.0, u"100.0%"_s, u"100,0"_s + nbsp + u"%"_s},
                         ScoreCase {"zero", 0.0, u"0.0%"_s, u"0,0"_s + nbsp + u"%"_s},
                         ScoreCase {"large", 123.456, u"12,345.6%"_s, u"12.345,6"_s + nbsp + u"%"_s}),
        testing::ValuesIn(decisionLooks())),
    [](const auto &row) {
        // The row's name alone would repeat for each look, and googletest refuses duplicate names.
        return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
    });

class LoopTextScoreUnknown : public testing::TestWithParam<DecisionLook>
{
};

TEST_P(LoopTextScoreUnknown, AbsentOrUnwritableIsNotMeasured)
{
    InLook in(GetParam());
    const QString phrase = notMeasured(GetParam().language);
    EXPECT_EQ(LoopText::score(std::nullopt), phrase);
    // Neither value can be written as a figure, so both read like a missing score and not as "nan"
    // or "inf".
    EXPECT_EQ(LoopText::score(std::numeric_limits<double>::quiet_NaN()), phrase);
    EXPECT_EQ(LoopText::score(std::numeric_limits<double>::infinity()), phrase);
    // 1e307 is itself finite, but times 100 it would be 1e309, and a double ends near 1.8e308.
    EXPECT_EQ(LoopText::score(1e307), phrase); // past the largest real once made a percentage
}

INSTANTIATE_TEST_SUITE_P(Looks, LoopTextScoreUnknown, testing::ValuesIn(decisionLooks()),
    [](const auto &row) { return lookName(row.param); });

// ---- date: read as the server writes it, shown in the device's region and zone

struct DateCase
{
    const char *name;
    // Text that is not accepted as a timestamp is expected back unchanged, so such rows repeat it
    // in both result fields.
    std::optional<QString> text;
    QString enUS; // in Berlin
    QString deDE;
};

class LoopTextDate : public testing::TestWithParam<std::tuple<DateCase, DecisionLook>>
{
};

TEST_P(LoopTextDate, ReadsStrictlyAndShowsLocally)
{
    const auto &[row, look] = GetParam();
    // Berlin is one hour ahead of UTC on 1 March, which turns 09:15 UTC in the rows into 10:15 in
    // the results.
    InZone berlin("Europe/Berlin");
    InLook in(look);
    EXPECT_EQ(LoopText::date(row.text), look.german() ? row.deDE : row.enUS);
}

// The three accepted rows land on this same minute: 09:15 without a zone is read as UTC, the
// quarter second in 09:15:00.250Z is not shown, and 11:15 at +02:00 is 09:15 UTC.
const QString enMorning = u"Mar 1, 2025, 10:15 AM"_s;
const QString deMorning = u"1. März 2025, 10:15"_s;

// The nineteen letters are exactly as long as an accepted timestamp without a zone, so length
// alone must not decide. Text after the Z, or a direction override before the first digit, also
// makes the whole string come back as given.
INSTANTIATE_TEST_SUITE_P(Rows, LoopTextDate,
    testing::Combine(
        testing::Values(DateCase {"nineteenCharactersAreUtc", u"2025-03-01T09:15:00"_s, enMorning, deMorning},
            DateCase {"fractionAndZ", u"2025-03-01T09:15:00.250Z"_s, enMorning, deMorning},
            DateCase {"offset", u"2025-03-01T11:15:00+02:00"_s, enMorning, deMorning},
            DateCase {"spaceForTIsReturnedWithoutZ", u"2025-03-01 09:15:00"_s, u"2025-03-01 09:15:00"_s,
                u"2025-03-01 09:15:00"_s},
            DateCase {"word", u"yesterday"_s, u"yesterday"_s, u"yesterday"_s},
            DateCase {"nineteenCharactersOfJunk", u"abcdefghijklmnopqrs"_s, u"abcdefghijklmnopqrs"_s,
                u"abcdefghijklmnopqrs"_s},
            DateCase {"yearFiveDigits", u"99999-03-01T09:15:00Z"_s, u"99999-03-01T09:15:00Z"_s,
                u"99999-03-01T09:15:00Z"_s},
            DateCase {"junkAfterTheZone", u"2025-03-01T09:15:00Zjunk"_s, u"2025-03-01T09:15:00Zjunk"_s,
                u"2025-03-01T09:15:00Zjunk"_s},
            DateCase {"overrideKeptAsGiven", rlo + u"2025-03-01T09:15:00Z"_s, rlo + u"2025-03-01T09:15:00Z"_s,
                rlo + u"2025-03-01T09:15:00Z"_s}),
        testing::ValuesIn(decisionLooks())),
    [](const auto &row) {
        return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
    });

TEST(LoopTextDateZone, FollowsTheDeviceZone)
{
    // The language is English, yet the expected month is "März": the date follows the region.
    InLook in(L::Language::En, QLocale(QLocale::German, QLocale::Germany));
    {
        // Tokyo is nine hours ahead, so 20:15 UTC on 1 March is 05:15 on 2 March, and the day has
        // to move with the hour. The braces end this object's life before the UTC one is built.
        InZone tokyo("Asia/Tokyo");
        EXPECT_EQ(LoopText::date(u"2025-03-01T20:15:00Z"_s), u"2. März 2025, 05:15"_s);
    }
    {
        InZone utc("UTC");
        EXPECT_EQ(LoopText::date(u"2025-03-01T20:15:00Z"_s), u"1. März 2025, 20:15"_s);
    }
}

TEST(LoopTextDateMissing, NoTimestampInEachLanguage)
{
    const Three phrase {u"No timestamp"_s, u"אין תאריך"_s, u"Нет даты"_s};
    for (const L::Language language : languages()) {
        InLook in(language, QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(LoopText::date(std::nullopt), phrase.in(language));
        // For a date, an empty string counts as missing; LoopText::state instead gives an empty
        // word back empty.
        EXPECT_EQ(LoopText::date(u""_s), phrase.in(language));
    }
}

// ---- state

struct StateCase
{
    const char *name;
    // Different words that must all lead to the same phrase.
    std::vector<QString> words;
    Three shown;
};

class LoopTextState : public testing::TestWithParam<StateCase>
{
};

TEST_P(LoopTextState, EachWordOfTheGroupReadsTheSame)
{
    for (const L::Language language : languages()) {
        InLook in(language, QLocale(QLocale::English, QLocale::UnitedStates));
        for (const QString &word : GetParam().words)
            EXPECT_EQ(LoopText::state(word), GetParam().shown.in(language)) << word.toStdString();
    }
}

// Listed words match exactly, so "Monitoring" and " monitoring" both miss the first row. An
// unlisted word gets blanks for underscores and a capital only if its very first character is a
// letter: after rlo, "bad_word" becomes "bad word" with a small b.
INSTANTIATE_TEST_SUITE_P(Rows, LoopTextState,
    testing::Values(StateCase {"monitoring", {u"monitoring"_s},
                        {u"Stable, RUX is watching"_s, u"יציבה, RUX מנטר"_s, u"Стабильна, RUX наблюдает"_s}},
        StateCase {"running", {u"running"_s, u"active"_s},
            {u"Improving now"_s, u"משתפרת כעת"_s, u"Улучшается сейчас"_s}},
        StateCase {"system1", {u"system1"_s, u"baseline"_s, u"rebaseline"_s},
            {u"RUX executes"_s, u"RUX מבצע"_s, u"RUX выполняет"_s}},
        StateCase {"system2", {u"system2"_s, u"review"_s, u"improve"_s, u"revising"_s, u"revision"_s},
            {u"System 2 is improving"_s, u"מערכת 2 משפרת"_s, u"Система 2 улучшает"_s}},
        StateCase {"evaluate", {u"evaluate"_s, u"evaluating"_s},
            {u"Measuring quality"_s, u"מודד איכות"_s, u"Измерение качества"_s}},
        StateCase {"promote", {u"promote"_s, u"promoting"_s},
            {u"Keeping the best"_s, u"בוחר את הטוב ביותר"_s, u"Выбор лучшего"_s}},
        StateCase {"waiting", {u"waiting"_s, u"collect_more"_s},
            {u"Waiting for evidence"_s, u"ממתין לראיות"_s, u"Ожидание данных"_s}},
        StateCase {"blocked", {u"blocked"_s, u"error"_s, u"failed"_s},
            {u"Needs attention"_s, u"דורש בדיקה"_s, u"Нужна проверка"_s}},
        StateCase {"frozen", {u"frozen"_s}, {u"Version pinned"_s, u"הגרסה קובעה"_s, u"Версия закреплена"_s}},
        StateCase {"external", {u"external"_s},
            {u"Externally managed"_s, u"מנוהל חיצונית"_s, u"Внешнее управление"_s}},
        StateCase {"paused", {u"paused"_s}, {u"Paused"_s, u"מושהה"_s, u"Приостановлено"_s}},
        StateCase {"installed", {u"installed"_s}, {u"Installed"_s, u"הותקנה"_s, u"Установлена"_s}},
        StateCase {"switchedOn", {u"switched_on"_s}, {u"Switched on"_s, u"הודלקה"_s, u"Включена"_s}},
        StateCase {"switchedOff", {u"switched_off"_s}, {u"Switched off"_s, u"כובתה"_s, u"Выключена"_s}},
        StateCase {"improvementBuilding", {u"improvement_building"_s},
            {u"Improvement system being built"_s, u"מערכת שיפור בבנייה"_s, u"Система улучшения строится"_s}},
        StateCase {"improvementInstalled", {u"improvement_installed"_s},
            {u"Improvement system installed"_s, u"מערכת שיפור הותקנה"_s, u"Система улучшения установлена"_s}},
        StateCase {"improvementNone", {u"improvement_none"_s},
            {u"Improvement system not installed"_s, u"מערכת שיפור לא הותקנה"_s,
                u"Система улучшения не установлена"_s}},
        StateCase {"ready", {u"open"_s, u"ready"_s, u"idle"_s}, {u"Ready"_s, u"מוכן"_s, u"Готово"_s}},
        StateCase {
            "completed", {u"converged"_s, u"completed"_s}, {u"Completed"_s, u"הושלם"_s, u"Завершено"_s}},
        // Words no row lists read as a phrase in every language: "_" as a blank, a capital first.
        StateCase {"caseSensitive", {u"Monitoring"_s}, {u"Monitoring"_s, u"Monitoring"_s, u"Monitoring"_s}},
        StateCase {"unknownWithUnderscore", {u"waiting_for_review"_s},
            {u"Waiting for review"_s, u"Waiting for review"_s, u"Waiting for review"_s}},
        StateCase {"unknownLowerCase", {u"improving"_s}, {u"Improving"_s, u"Improving"_s, u"Improving"_s}},
        StateCase {"emptyWord", {u""_s}, {u""_s, u""_s, u""_s}},
        StateCase {"padded", {u" monitoring"_s}, {u" monitoring"_s, u" monitoring"_s, u" monitoring"_s}},
        StateCase {"overrideKept", {rlo + u"bad_word"_s},
            {rlo + u"bad word"_s, rlo + u"bad word"_s, rlo + u"bad word"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(LoopTextStateEdges, AbsentIsNotMeasured)
{
    for (const L::Language language : languages()) {
        InLook in(language, QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(LoopText::state(std::nullopt), notMeasured(language));
    }
}

TEST(LoopTextStateEdges, TenKilobyteWordComesBackWithBlanks)
{
    QString word;
    // Adds six characters a round and stops after 1,707 rounds at 10,242, so the word holds 1,707
    // underscores.
    while (word.size() < 10 * 1024)
        word += u"state_"_s;
    const QString shown = LoopText::state(word);
    EXPECT_EQ(shown.size(), word.size());
    EXPECT_FALSE(shown.contains(u'_'));
    // The input has no blanks of its own, so this count, with the equal length, shows one blank
    // for each underscore.
    EXPECT_EQ(shown.count(u' '), word.count(u'_'));
}

// ---- auto: one Hebrew letter makes a text right-to-left

struct AutoCase
{
    const char *name;
    QString text;
    QString shown;
};

class LoopTextAuto : public testing::TestWithParam<AutoCase>
{
};

TEST_P(LoopTextAuto, IsolatesByTheHebrewBlock)
{
    EXPECT_EQ(LoopText::autoDirection(GetParam().text), GetParam().shown);
}

// One character from U+0590 to U+05FF is enough for rli. The vowel point U+05B0 lies inside that
// block, while U+0600 is the first character after it and gives lri. An empty text still gets its
// pair of marks.
INSTANTIATE_TEST_SUITE_P(Rows, LoopTextAuto,
    testing::Values(AutoCase {"latin", u"hello"_s, lri + u"hello"_s + pdi},
        AutoCase {"oneHebrewLetterAmongLatin", u"build failed at step ש of 4"_s,
            rli + u"build failed at step ש of 4"_s + pdi},
        AutoCase {"empty", u""_s, lri + pdi}, AutoCase {"digitsOnly", u"42%"_s, lri + u"42%"_s + pdi},
        // Only the Hebrew block counts: Arabic stays left-to-right by this rule.
        AutoCase {"arabicIsNotHebrew", u"مرحبا"_s, lri + u"مرحبا"_s + pdi},
        AutoCase {"hebrewPoint", u"a\u05B0b"_s, rli + u"a\u05B0b"_s + pdi},
        AutoCase {"justPastTheBlock", u"a\u0600b"_s, lri + u"a\u0600b"_s + pdi},
        AutoCase {"overrideStaysInside", rlo + u"evil"_s, lri + rlo + u"evil"_s + pdi},
        AutoCase {"emojiPair", u"ok \U0001F600"_s, lri + u"ok \U0001F600"_s + pdi}),
    [](const auto &row) { return std::string(row.param.name); });

// The lean rule of Bidi::isolated and the Hebrew-block rule part ways on a mostly English text.
TEST(BidiIsolatedByHebrew, DiffersFromTheLeanRule)
{
    // 29 Latin letters stand against 5 Hebrew ones, so the two functions must choose opposite
    // directions for the same string.
    const QString text = u"Deploy finished on staging server, פריסה"_s;
    EXPECT_EQ(Bidi::isolated(text), lri + text + pdi);
    EXPECT_EQ(Bidi::isolatedByHebrew(text), rli + text + pdi);
}

} // namespace loop_text_test_cases
