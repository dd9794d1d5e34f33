/*
 * Pins the text and colours shown for calls: phone numbers, moments, statuses, kinds, lengths, and
 * a number placed inside a sentence. Most checks are tables of rows, each run through one
 * parameterised test that compares the result with a literal or a computed value. The interface
 * language is shared by the whole process, so a test sets it before a check that depends on it,
 * and those that switch it end on English. The time zone is pinned the same way, by an InZone
 * object for as long as it lives. The last test lays text out with Qt and compares where
 * characters are drawn.
 */
#include <QDateTime>
#include <QLocale>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "core/dates.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "support/in_zone.h"
#include "support/printers.h"
#include "system/calls/calls_phrases.h"
#include "system/calls/calls_view.h"

using namespace Qt::StringLiterals;

namespace calls_phrases_test {

namespace {

struct PrettyCase
{
    const char *name;
    QString number;
    QString shown;
};

class CallsPretty : public testing::TestWithParam<PrettyCase>
{
};

TEST_P(CallsPretty, WritesIsraeliNumbersLocallyAndLeavesOthers)
{
    // Only the empty row depends on the language, as its "Unknown" is translated.
    L::setCurrent(L::Language::En);
    EXPECT_EQ(CallsView::pretty(GetParam().number), GetParam().shown);
}

// The +972 prefix becomes 0, then come the area, three characters and the rest: +972501234567
// gives 0 + 50, 123, 4567. The area takes two characters when it starts with 5 or 7, otherwise
// one, as in 03-123-4567. At least twelve characters are needed, so the eleven-character row stays
// as it is. Characters are counted, not digits: in the row with spaces the first space is taken as
// the area and "50 " as the next three, which gives "0 -50 -123 4567".
INSTANTIATE_TEST_SUITE_P(Rows, CallsPretty,
    testing::Values(PrettyCase {"mobile", u"+972501234567"_s, u"050-123-4567"_s},
        PrettyCase {"twelveCharacters", u"+97250123456"_s, u"050-123-456"_s},
        PrettyCase {"elevenCharactersUnchanged", u"+9725012345"_s, u"+9725012345"_s},
        PrettyCase {"landlineTwoDigitArea", u"+97231234567"_s, u"03-123-4567"_s},
        PrettyCase {"sevenIsThreeDigits", u"+972771234567"_s, u"077-123-4567"_s},
        PrettyCase {"northTwoDigits", u"+97241234567"_s, u"04-123-4567"_s},
        PrettyCase {"unitedStatesUnchanged", u"+14155550123"_s, u"+14155550123"_s},
        PrettyCase {"plainZeroUnchanged", u"0501234567"_s, u"0501234567"_s},
        PrettyCase {"spacesKept", u"+972 50 123 4567"_s, u"0 -50 -123 4567"_s},
        PrettyCase {"markTakenAsItComes", u"+972\u200F501234567"_s, u"0\u200F-501-234567"_s},
        PrettyCase {"emptyIsUnknown", QString(), u"Unknown"_s}),
    [](const testing::TestParamInfo<PrettyCase> &info) { return std::string(info.param.name); });

TEST(CallsPrettyLanguages, AnEmptyNumberIsUnknownInEachLanguage)
{
    const std::pair<L::Language, QString> rows[] = {
        {L::Language::En, u"Unknown"_s}, {L::Language::He, u"לא ידוע"_s}, {L::Language::Ru, u"Неизвестно"_s}};
    for (const auto &[language, text] : rows) {
        L::setCurrent(language);
        EXPECT_EQ(CallsView::pretty(QString()), text);
    }
    L::setCurrent(L::Language::En);
}

struct WhenCase
{
    const char *name;
    QString stamp;
    // The moment in UTC the stamp names; none: shown raw.
    std::optional<QDateTime> utc;
};

class CallsWhen : public testing::TestWithParam<WhenCase>
{
};

// The expected text comes from Dates::abbreviatedMoment itself, so the rows prove which instant,
// zone and locale are used, not the wording of the date.
TEST_P(CallsWhen, WritesTheMomentInTheDevicesZoneAndLocaleOrTheStampRaw)
{
    // Lives to the end of the test, so the expected text and when() are both worked out in the
    // same zone.
    const InZone zone("Asia/Jerusalem");
    const WhenCase &row = GetParam();
    // A stamp that cannot be read has to come back unchanged, character for character.
    if (!row.utc) {
        EXPECT_EQ(CallsView::when(row.stamp), row.stamp);
        return;
    }
    const std::optional<QDateTime> parsed = CallsPhrases::parsed(row.stamp);
    ASSERT_TRUE(parsed);
    // Compared in UTC, so the row checks the instant itself, whatever offset the parsed value
    // carries.
    EXPECT_EQ(parsed->toUTC(), *row.utc);
    // The device's own locale in its own zone, whatever the interface language.
    const QString expected = Dates::abbreviatedMoment(row.utc->toLocalTime(), QLocale::system());
    L::setCurrent(L::Language::He);
    EXPECT_EQ(CallsView::when(row.stamp), expected);
    L::setCurrent(L::Language::En);
    EXPECT_EQ(CallsView::when(row.stamp), expected);
}

// Shortens the rows below. It takes whole seconds; the row with a fraction adds its milliseconds
// itself.
QDateTime utc(int y, int m, int d, int h, int min, int s)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

// Offsets are subtracted to reach UTC: 14:07 at +0200 is 12:07, and 18:30 at -0500 is 23:30. A
// stamp without a zone names no single instant, so it is shown raw rather than taken as local
// time. February 30 and an offset of 25 hours have the right shape but name no moment, so they
// stay raw too.
INSTANTIATE_TEST_SUITE_P(Rows, CallsWhen,
    testing::Values(WhenCase {"numericOffset", u"2026-03-05T14:07:00+0200"_s, utc(2026, 3, 5, 12, 7, 0)},
        WhenCase {"negativeOffset", u"2026-12-16T18:30:00-0500"_s, utc(2026, 12, 16, 23, 30, 0)},
        WhenCase {"extendedOffset", u"2026-03-05T14:07:00+02:00"_s, utc(2026, 3, 5, 12, 7, 0)},
        // A literal Z is UTC, as the service writes its own stamps.
        WhenCase {"zulu", u"2026-12-18T07:40:12Z"_s, utc(2026, 12, 18, 7, 40, 12)},
        WhenCase {"fraction", u"2026-12-17T16:05:33.250+0200"_s, utc(2026, 12, 17, 14, 5, 33).addMSecs(250)},
        WhenCase {"noZoneRaw", u"2026-03-05T14:07:00"_s, std::nullopt},
        WhenCase {"impossibleDateRaw", u"2026-02-30T10:00:00+0200"_s, std::nullopt},
        WhenCase {"offsetBeyondADayRaw", u"2026-03-05T14:07:00+2500"_s, std::nullopt},
        WhenCase {"spaceForTRaw", u"2026-03-05 14:07:00+0200"_s, std::nullopt},
        WhenCase {"emptyRaw", QString(), std::nullopt},
        WhenCase {"tenKilobytesRaw", QString(10240, u'7'), std::nullopt}),
    [](const testing::TestParamInfo<WhenCase> &info) { return std::string(info.param.name); });

TEST(CallsWhenZone, TheSameStampReadsInTheDevicesZone)
{
    // This is 12:07 UTC, so Tokyo, nine hours ahead, reads 21:07. The conversion to local time has
    // to happen inside each scope, because it uses the zone in force at that moment.
    const QString stamp = u"2026-03-05T14:07:00+0200"_s;
    {
        const InZone zone("UTC");
        EXPECT_EQ(CallsPhrases::parsed(stamp)->toLocalTime().time(), QTime(12, 7));
    }
    {
        const InZone zone("Asia/Tokyo");
        EXPECT_EQ(CallsPhrases::parsed(stamp)->toLocalTime().time(), QTime(21, 7));
    }
}

struct StatusCase
{
    const char *name;
    QString status;
    QString en;
    QString he;
    QString ru;
    // A function rather than a value: the rows are built when the tests are registered, and the
    // tone should be read only when the check runs.
    std::function<Tone()> tone;
};

class CallsStatus : public testing::TestWithParam<StatusCase>
{
};

TEST_P(CallsStatus, TitleInEachLanguageAndTone)
{
    const StatusCase &row = GetParam();
    L::setCurrent(L::Language::En);
    EXPECT_EQ(CallsView::statusTitle(row.status), row.en);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(CallsView::statusTitle(row.status), row.he);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(CallsView::statusTitle(row.status), row.ru);
    L::setCurrent(L::Language::En);
    EXPECT_EQ(CallsView::statusTone(row.status), row.tone());
}

const auto green = [] { return Ink::green(); };
const auto amber = [] { return Ink::amber(); };
const auto pink = [] { return Ink::pink(); };
// Unlike the three above, this one depends on the skin in use at the time of the call.
const auto faint = [] { return Skins::current().faint; };

// Statuses are matched exactly, capitals included: "Done" is not "done", so it is shown as it came
// in all three languages. Such an unknown word gets pink, the tone of the failures, and so does an
// empty status, whose title stays empty. Amber marks work still going on, and faint marks calls
// that were missed or have no recording.
INSTANTIATE_TEST_SUITE_P(Rows, CallsStatus,
    testing::Values(StatusCase {"done", u"done"_s, u"Transcribed"_s, u"מתומלל"_s, u"Расшифровано"_s, green},
        StatusCase {"processing", u"processing"_s, u"Processing"_s, u"בעיבוד"_s, u"Обработка"_s, amber},
        StatusCase {"inProgress", u"in_progress"_s, u"In progress"_s, u"בשיחה"_s, u"В процессе"_s, amber},
        StatusCase {"missed", u"missed"_s, u"Missed"_s, u"לא נענתה"_s, u"Пропущен"_s, faint},
        StatusCase {"transcriptFailed", u"transcript_failed"_s, u"Transcript failed"_s, u"התמלול נכשל"_s,
            u"Расшифровка не получилась"_s, pink},
        StatusCase {"summaryFailed", u"summary_failed"_s, u"Summary failed"_s, u"הסיכום נכשל"_s,
            u"Сводка не получилась"_s, pink},
        StatusCase {"failed", u"failed"_s, u"Failed"_s, u"נכשל"_s, u"Ошибка"_s, pink},
        StatusCase {
            "noRecording", u"no_recording"_s, u"No recording"_s, u"אין הקלטה"_s, u"Нет записи"_s, faint},
        StatusCase {"capitalIsAnotherWord", u"Done"_s, u"Done"_s, u"Done"_s, u"Done"_s, pink},
        StatusCase {"empty", QString(), QString(), QString(), QString(), pink}),
    [](const testing::TestParamInfo<StatusCase> &info) { return std::string(info.param.name); });

struct KindCase
{
    const char *name;
    QString direction;
    bool voicemail;
    QString en;
    QString he;
    QString ru;
};

class CallsKind : public testing::TestWithParam<KindCase>
{
};

TEST_P(CallsKind, VoicemailFirstThenTheDirection)
{
    const KindCase &row = GetParam();
    CallsPayload::Row call;
    call.id = u"c"_s;
    call.direction = row.direction;
    call.voicemail = row.voicemail;
    L::setCurrent(L::Language::En);
    EXPECT_EQ(CallsView::kind(call), row.en);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(CallsView::kind(call), row.he);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(CallsView::kind(call), row.ru);
    L::setCurrent(L::Language::En);
}

// The first row is both outgoing and voicemail and reads only "Voicemail", so the flag wins over
// the direction. A direction with no title of its own, such as "inbound" or an empty one, falls
// back to an incoming call.
INSTANTIATE_TEST_SUITE_P(Rows, CallsKind,
    testing::Values(KindCase {"voicemailOutgoing", u"outgoing"_s, true, u"Voicemail"_s, u"הודעה קולית"_s,
                        u"Голосовая почта"_s},
        KindCase {"agent", u"agent"_s, false, u"Agent call"_s, u"שיחת סוכן יוצאת"_s, u"Звонок агента"_s},
        KindCase {
            "outgoing", u"outgoing"_s, false, u"Outgoing call"_s, u"שיחה יוצאת"_s, u"Исходящий звонок"_s},
        KindCase {"merged", u"merged"_s, false, u"Merged call"_s, u"שיחה ממוזגת"_s, u"Объединённый звонок"_s},
        KindCase {"other", u"inbound"_s, false, u"Incoming call"_s, u"שיחה נכנסת"_s, u"Входящий звонок"_s},
        KindCase {"empty", QString(), false, u"Incoming call"_s, u"שיחה נכנסת"_s, u"Входящий звонок"_s}),
    [](const testing::TestParamInfo<KindCase> &info) { return std::string(info.param.name); });

// Qt lays isolates out as neutrals: the mark inside keeps a leading plus with its digits.
TEST(CallsInSentence, ANumberIsIsolatedAndMarkedAnEmptyOneIsTheBarePair)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it, with the left-to-right mark
    // U+200E just before the plus. With no number the mark is left out too.
    EXPECT_EQ(CallsPhrases::inSentence(u"+97237630500"_s), u"\u2066\u200E+97237630500\u2069"_s);
    EXPECT_EQ(CallsPhrases::inSentence(QString()), u"\u2066\u2069"_s);
}

struct LengthCase
{
    const char *name;
    qint64 seconds;
    QString shown;
};

class CallsLength : public testing::TestWithParam<LengthCase>
{
};

TEST_P(CallsLength, MinutesAndSecondsWithoutHours)
{
    EXPECT_EQ(CallsPhrases::length(GetParam().seconds), GetParam().shown);
}

// Minutes are not carried into hours, so 3600 seconds read 60:00, and a negative length is shown
// as zero. Seconds are padded to two digits, as in 1:05. The large rows need 64-bit whole-number
// arithmetic throughout: 1000000000000 is 16666666666 minutes and 40 seconds, and the largest
// qint64 leaves a remainder of 7. Going through int or double would lose those last digits.
INSTANTIATE_TEST_SUITE_P(Rows, CallsLength,
    testing::Values(LengthCase {"zero", 0, u"0:00"_s}, LengthCase {"minuteFive", 65, u"1:05"_s},
        LengthCase {"hour", 3600, u"60:00"_s}, LengthCase {"negative", -5, u"0:00"_s},
        LengthCase {"trillion", 1000000000000LL, u"16666666666:40"_s},
        LengthCase {"largest", std::numeric_limits<qint64>::max(), u"153722867280912930:07"_s}),
    [](const testing::TestParamInfo<LengthCase> &info) { return std::string(info.param.name); });

} // namespace

} // namespace calls_phrases_test

namespace calls_phrases_test {

namespace {

// Where the text engine draws the characters of `text` in a right-to-left paragraph, by index.
double xOf(const QString &text, int index)
{
    // The index counts characters in the order they are stored, while the result is a place on the
    // line, where a larger x lies further right. Comparing two results therefore gives the order
    // the reader sees.
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Only this first line is measured, so it has to be wide enough to hold the whole sentence
    // without wrapping.
    line.setLineWidth(2000);
    layout.endLayout();
    return line.cursorToX(index);
}

// A caller id inside a Hebrew sentence keeps its plus at the left of its digits.
TEST(CallsInSentence, APlusStaysWithItsDigitsInAHebrewSentence)
{
    const QString number = CallsPhrases::inSentence(u"+97237630500"_s);
    const QString text = u"והלקוח רואה "_s + number + u". שני הצדדים"_s;
    const int plus = int(text.indexOf(u'+'));
    const int first = plus + 1;
    // Finds the "500" that ends the number and steps two further, to its last digit.
    const int last = int(text.indexOf(u"500"_s)) + 2;
    // The plus left of the first digit, and that left of the last, means the number reads left to
    // right as one piece. Without the isolate and the mark, the plus would take the paragraph's
    // direction and be drawn at the right of the digits.
    EXPECT_LT(xOf(text, plus), xOf(text, first));
    EXPECT_LT(xOf(text, first), xOf(text, last));
}

} // namespace

} // namespace calls_phrases_test
