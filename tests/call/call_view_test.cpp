#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>
#include <string>

#include "call/call.h"
#include "call/call_command_card.h"
#include "call/call_settings_sheet.h"
#include "call/call_status.h"
#include "call/call_view.h"
#include "call/voice_interruption_controls.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

using Kind = Call::Phase::Kind;
using Reading = VoiceInterruptionControls::Reading;

// The interface language of one test, put back after it.
class InLanguage
{
public:
    explicit InLanguage(L::Language language) { L::setCurrent(language); }
    ~InLanguage() { L::setCurrent(L::Language::En); }
    InLanguage(const InLanguage &) = delete;
    InLanguage &operator=(const InLanguage &) = delete;
};

enum class Colour { Accent, Amber, Green, Pink };

Tone toneOf(Colour colour)
{
    switch (colour) {
    case Colour::Accent:
        return Skins::current().accent;
    case Colour::Amber:
        return Ink::amber();
    case Colour::Green:
        return Ink::green();
    case Colour::Pink:
        return Ink::pink();
    }
    return {};
}

struct StatusCase
{
    const char *name;
    Call::Phase phase;
    QString english;
    QString russian;
    QString hebrew;
    Colour colour;
};

class CallStatus : public testing::TestWithParam<StatusCase>
{
};

TEST_P(CallStatus, ReadsAndColoursThePhaseInEachLanguage)
{
    const StatusCase &row = GetParam();
    {
        const InLanguage english(L::Language::En);
        EXPECT_EQ(callStatus(row.phase), row.english);
    }
    {
        const InLanguage russian(L::Language::Ru);
        EXPECT_EQ(callStatus(row.phase), row.russian);
    }
    {
        const InLanguage hebrew(L::Language::He);
        EXPECT_EQ(callStatus(row.phase), row.hebrew);
    }
    EXPECT_EQ(callStatusTone(row.phase), toneOf(row.colour));
}

INSTANTIATE_TEST_SUITE_P(Phases, CallStatus,
    testing::Values(StatusCase {"idle", {Kind::Idle, {}}, u"Ready to talk"_s, u"Готов к разговору"_s,
                        u"מוכן לשיחה"_s, Colour::Accent},
        StatusCase {"connecting", {Kind::Connecting, {}}, u"Connecting…"_s, u"Подключение…"_s, u"מתחבר…"_s,
            Colour::Amber},
        StatusCase {"listening", {Kind::Listening, {}}, u"Listening to you"_s, u"Слушаю вас"_s, u"מקשיב לך"_s,
            Colour::Green},
        StatusCase {
            "hearing", {Kind::Hearing, {}}, u"Hearing you"_s, u"Слышу вас"_s, u"שומע אותך"_s, Colour::Green},
        StatusCase {"thinking", {Kind::Thinking, {}}, u"Preparing a reply…"_s, u"Готовлю ответ…"_s,
            u"מכין תשובה…"_s, Colour::Green},
        StatusCase {"speaking", {Kind::Speaking, {}}, u"Palivondra is speaking"_s, u"Palivondra говорит"_s,
            u"פליבונדרה מדבר"_s, Colour::Green},
        StatusCase {"reconnecting", {Kind::Reconnecting, {}}, u"Reconnecting…"_s, u"Переподключение…"_s,
            u"מחדש את החיבור…"_s, Colour::Amber},
        // The failure's own text is the card's to show, never the status line's.
        StatusCase {"failed", {Kind::Failed, u"No microphone access"_s}, u"Call paused"_s,
            u"Разговор приостановлен"_s, u"השיחה נעצרה"_s, Colour::Pink},
        StatusCase {"failedWithoutText", {Kind::Failed, {}}, u"Call paused"_s, u"Разговор приостановлен"_s,
            u"השיחה נעצרה"_s, Colour::Pink}),
    [](const auto &row) { return std::string(row.param.name); });

struct MainButtonCase
{
    const char *name;
    bool available;
    Kind phase;
    double remainingSeconds;
    bool enabled;
    double opacity;
};

class CallMainButton : public testing::TestWithParam<MainButtonCase>
{
};

TEST_P(CallMainButton, IsEnabledAndDrawnByAvailabilityPhaseAndTimeLeft)
{
    const MainButtonCase &row = GetParam();
    Call::State state;
    state.available = row.available;
    state.phase = {row.phase, {}};
    state.remainingSeconds = row.remainingSeconds;
    EXPECT_EQ(CallCommandCard::mainEnabled(state), row.enabled);
    EXPECT_DOUBLE_EQ(CallCommandCard::mainOpacity(state), row.opacity);
}

INSTANTIATE_TEST_SUITE_P(Cases, CallMainButton,
    testing::Values(MainButtonCase {"idleAvailableWithTime", true, Kind::Idle, 120, true, 1},
        MainButtonCase {"idleAvailableNoTime", true, Kind::Idle, 0, false, 0.4},
        MainButtonCase {"idleAvailableTimeBelowZero", true, Kind::Idle, -3, false, 0.4},
        MainButtonCase {"idleUnavailableWithTime", false, Kind::Idle, 120, false, 0.4},
        MainButtonCase {"idleUnavailableNoTime", false, Kind::Idle, 0, false, 0.4},
        MainButtonCase {"failedAvailableWithTime", true, Kind::Failed, 120, true, 1},
        MainButtonCase {"failedAvailableNoTime", true, Kind::Failed, 0, false, 0.4},
        MainButtonCase {"liveAvailableWithTime", true, Kind::Listening, 120, true, 1},
        MainButtonCase {"liveAvailableNoTime", true, Kind::Speaking, 0, true, 1},
        // A live call drawn in full, yet it cannot be ended once the account stopped being available.
        MainButtonCase {"liveUnavailableWithTime", false, Kind::Connecting, 120, false, 1},
        MainButtonCase {"liveUnavailableNoTime", false, Kind::Reconnecting, 0, false, 1}),
    [](const auto &row) { return std::string(row.param.name); });

struct SubtitleCase
{
    const char *name;
    QString provider;
    QString voice;
    Kind phase;
    QString language;
    QString expected;
};

class CallSubtitle : public testing::TestWithParam<SubtitleCase>
{
};

TEST_P(CallSubtitle, NamesTheVoiceAndLanguageOrAsksToSpeakWhileLive)
{
    const SubtitleCase &row = GetParam();
    Call::State state;
    state.provider = row.provider;
    state.voice = row.voice;
    state.phase = {row.phase, {}};
    state.language = row.language;
    EXPECT_EQ(
        CallCommandCard::subtitle(state, Call::languageLabel(row.language, row.provider)), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CallSubtitle,
    testing::Values(
        SubtitleCase {"openaiIsStone", u"openai"_s, u"Orus"_s, Kind::Idle, u"auto"_s, u"Stone · עברית"_s},
        SubtitleCase {"openaiIsStoneWhateverTheVoice", u"openai"_s, u"Kore"_s, Kind::Failed, u"ru"_s,
            u"Stone · Русский"_s},
        SubtitleCase {"geminiNamesItsVoice", u"gemini"_s, u"Kore"_s, Kind::Idle, u"auto"_s,
            u"Kore · Follow app language · English"_s},
        SubtitleCase {
            "providerOnlyExactly", u"OpenAI"_s, u"Puck"_s, Kind::Idle, u"de"_s, u"Puck · Deutsch"_s},
        SubtitleCase {
            "live", u"openai"_s, u"Orus"_s, Kind::Thinking, u"auto"_s, u"Speak naturally, take your time"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct UnavailableCase
{
    const char *name;
    bool checked;
    bool available;
    QString reason;
    QString expected;
};

class CallUnavailableNote : public testing::TestWithParam<UnavailableCase>
{
};

TEST_P(CallUnavailableNote, ShowsOnlyAfterACheckThatSaidNo)
{
    const UnavailableCase &row = GetParam();
    Call::State state;
    state.availabilityChecked = row.checked;
    state.available = row.available;
    state.unavailableReason = row.reason;
    EXPECT_EQ(CallCommandCard::unavailableNote(state), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CallUnavailableNote,
    testing::Values(UnavailableCase {"notChecked", false, false, u"Plan ended"_s, {}},
        UnavailableCase {"available", true, true, u"Plan ended"_s, {}},
        UnavailableCase {"noReason", true, false, {}, u"Live calling is unavailable for this account."_s},
        UnavailableCase {"reasonWordForWord", true, false, u"Plan ended"_s, u"Plan ended"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct MarkCase
{
    const char *name;
    double width;
    double threshold;
    double offset;
};

class InterruptionMark : public testing::TestWithParam<MarkCase>
{
};

TEST_P(InterruptionMark, SitsAlongTheGaugeAndNeverLeavesIt)
{
    EXPECT_DOUBLE_EQ(
        VoiceInterruptionControls::markOffset(GetParam().width, GetParam().threshold), GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptionMark,
    testing::Values(MarkCase {"lowestAtASixth", 300, -50, 50}, MarkCase {"highestAtTwoThirds", 300, -20, 200},
        MarkCase {"default", 300, -33, 135}, MarkCase {"narrowStopsBeforeTheEnd", 6, -20, 3},
        MarkCase {"tooNarrowStartsAtZero", 2, -50, 0}, MarkCase {"noWidth", 0, -33, 0}),
    [](const auto &row) { return std::string(row.param.name); });

struct LevelCase
{
    const char *name;
    Reading reading;
    double threshold;
    bool amber;
    double fraction;
    QString status;
    QString gaugeValue;
};

class InterruptionLevel : public testing::TestWithParam<LevelCase>
{
};

TEST_P(InterruptionLevel, ColoursTellsAndReadsTheLevel)
{
    const LevelCase &row = GetParam();
    EXPECT_EQ(VoiceInterruptionControls::levelReachesThreshold(row.reading, row.threshold), row.amber);
    EXPECT_DOUBLE_EQ(
        VoiceInterruptionControls::levelFraction(VoiceInterruptionControls::shownLevel(row.reading)),
        row.fraction);
    EXPECT_EQ(VoiceInterruptionControls::statusText(row.reading), row.status);
    EXPECT_EQ(VoiceInterruptionControls::gaugeValue(row.reading, row.threshold), row.gaugeValue);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptionLevel,
    testing::Values(LevelCase {"belowThreshold", {-34, true, -33, false}, -33, false, 26.0 / 60,
                        u"Microphone -34 dB"_s, u"-34 dB; threshold -33 dB; applied -33 dB; passing"_s},
        LevelCase {"atThresholdIsAmber", {-33, true, -33, false}, -33, true, 27.0 / 60,
            u"Microphone -33 dB"_s, u"-33 dB; threshold -33 dB; applied -33 dB; passing"_s},
        LevelCase {"aboveThreshold", {-12, true, -24, true}, -33, true, 48.0 / 60, u"Microphone -12 dB"_s,
            u"-12 dB; threshold -33 dB; applied -24 dB; filtered"_s},
        // The level rounds (halves away from zero); the threshold and the applied value drop fractions.
        LevelCase {"roundsLevelTruncatesTheRest", {-41.5, true, -27.9, false}, -33, false, 18.5 / 60,
            u"Microphone -42 dB"_s, u"-42 dB; threshold -33 dB; applied -27 dB; passing"_s},
        LevelCase {"inactiveShowsMinus80", {-10, false, -30, false}, -33, false, 0, u"Microphone inactive"_s,
            u"-80 dB; threshold -33 dB; applied -30 dB; passing"_s},
        LevelCase {"noAppliedMeansStored", {-80, false, std::nullopt, false}, -40, false, 0,
            u"Microphone inactive"_s, u"-80 dB; threshold -40 dB; applied -40 dB; passing"_s},
        LevelCase {"loudFillsTheGauge", {6, true, -33, false}, -33, true, 1, u"Microphone 6 dB"_s,
            u"6 dB; threshold -33 dB; applied -33 dB; passing"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(InterruptionTexts, ThreeLanguages)
{
    const Reading live {-42.4, true, -33, false};
    {
        const InLanguage russian(L::Language::Ru);
        EXPECT_EQ(VoiceInterruptionControls::statusText(live), u"Микрофон -42 dB"_s);
        EXPECT_EQ(VoiceInterruptionControls::statusText({}), u"Микрофон неактивен"_s);
        // A screen reader hears the gauge in English in every language.
        EXPECT_EQ(VoiceInterruptionControls::gaugeValue(live, -33),
            u"-42 dB; threshold -33 dB; applied -33 dB; passing"_s);
    }
    {
        const InLanguage hebrew(L::Language::He);
        EXPECT_EQ(VoiceInterruptionControls::statusText(live), u"מיקרופון \u2066-42 dB\u2069"_s);
        EXPECT_EQ(VoiceInterruptionControls::statusText({}), u"המיקרופון לא פעיל"_s);
    }
}

struct VolumeCase
{
    const char *name;
    int slider;
    int snapped;
};

class SheetVolume : public testing::TestWithParam<VolumeCase>
{
};

TEST_P(SheetVolume, SnapsToStepsOfFiveWithinRange)
{
    EXPECT_EQ(CallSettingsSheet::snappedVolume(GetParam().slider), GetParam().snapped);
}

INSTANTIATE_TEST_SUITE_P(Cases, SheetVolume,
    testing::Values(VolumeCase {"left", 0, 0}, VolumeCase {"right", 300, 300}, VolumeCase {"down", 102, 100},
        VolumeCase {"up", 103, 105}, VolumeCase {"beyond", 1000, 300}, VolumeCase {"below", -5, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(SheetLanguages, FollowAppLanguageFirstThenTheThirteenInTheirOwnNames)
{
    const InLanguage hebrew(L::Language::He);
    const auto items = CallSettingsSheet::languageItems();
    ASSERT_EQ(items.size(), 14);
    EXPECT_EQ(items.first(), std::make_pair(u"auto"_s, u"לפי שפת האפליקציה"_s));
    QStringList names;
    for (qsizetype i = 1; i < items.size(); ++i)
        names.append(items.at(i).second);
    EXPECT_EQ(names,
        (QStringList {u"English"_s, u"עברית"_s, u"Русский"_s, u"العربية"_s, u"Español"_s, u"Français"_s,
            u"Deutsch"_s, u"Italiano"_s, u"Português"_s, u"हिन्दी"_s, u"日本語"_s, u"한국어"_s, u"中文"_s}));
}

} // namespace
