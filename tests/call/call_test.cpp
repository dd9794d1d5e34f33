/*
 * Tests the call engine without a page or a service: its first state, its labels, the quota, the
 * route rules, the speaker's gain and the way it follows the audio session. The fixture puts a
 * settings file of its own, fake audio and a known device list under the engine and builds the
 * Call on first use, so a test can change settings or language before it exists. No line is
 * opened; startLive() sets the phase, applies the route and starts the audio, which is enough for
 * device changes to count as happening during a call. AudioSession::shared() is the common ground:
 * tests change its devices or make one of its operations fail, then read what the call made of it.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "call/call.h"
#include "call/call_audio.h"
#include "call/voice_tuning.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "net/session_link.h"
#include "platform/app_phase.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/pcm_player.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

using Input = AudioSession::Input;
using Output = AudioSession::Output;
using InputPort = AudioSession::InputPort;
using Port = AudioSession::Port;
using Route = Call::Route;

// The built-in pair carries a long system name, but the call shows it as "Mac" and "Mac speaker".
// Other devices are shown by the name given here.
const Input builtInMic {
    InputPort::BuiltInMic, u"Built-in Audio Analog Stereo"_s, "alsa_input.pci-0000_00_1f.3.analog-stereo"};
const Output builtInSpeaker {
    Port::Speaker, u"Built-in Audio Analog Stereo"_s, "alsa_output.pci-0000_00_1f.3.analog-stereo"};
const Input headsetMic {InputPort::BluetoothHfp, u"Ann's Buds"_s, "bluez_input.AA_BB_CC_DD_EE_FF.0"};
const Output headsetOut {Port::BluetoothHfp, u"Ann's Buds"_s, "bluez_output.AA_BB_CC_DD_EE_FF.1"};
// A2DP is a playback profile and brings no microphone. That is why this box can be read as a
// Bluetooth route and yet not be applied as one, unlike the HFP headset above.
const Output musicBox {Port::BluetoothA2dp, u"Music Box"_s, "bluez_output.11_22_33_44_55_66.1"};
const Input usbMic {InputPort::Other, u"Desk Microphone"_s, "alsa_input.usb-Desk_Mic-00.mono-fallback"};

// The order in the lists counts: the first input and the first output are what the session uses
// when nothing else was chosen.
struct Devices
{
    QList<Input> inputs;
    QList<Output> outputs;
};

const Devices builtIn {{builtInMic}, {builtInSpeaker}};
const Devices withHeadset {{builtInMic, headsetMic}, {builtInSpeaker, headsetOut}};

class CallTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, so that what follows reads and writes a file of this test's own and finds
        // no threshold left by another.
        Defaults::useFileForTesting(m_folder.filePath(u"settings.ini"_s));
        L::setCurrent(L::Language::En);
        VoiceTuning::shared().resetForTesting();
        AudioSession::shared().resetForTesting();
        // Given before any call follows the session: no test reaches for the machine's devices.
        AudioSession::shared().setDevicesForTesting(builtIn.inputs, builtIn.outputs);
        Capture::setFakeForTesting(&m_microphone);
        PcmPlayer::setFakeForTesting(&m_speaker);
        // The function is kept so that TearDown can put it back. The replacement below captures
        // this fixture and must not outlive it.
        m_user = SessionLink::shared().user;
        SessionLink::shared().user = [this] { return m_signedIn; };
    }
    void TearDown() override
    {
        // The call goes before the user function, the fakes and the session are taken away, since
        // it may still use them while it ends.
        m_call.reset();
        SessionLink::shared().user = m_user;
        PcmPlayer::setFakeForTesting(nullptr);
        Capture::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        VoiceTuning::shared().resetForTesting();
        L::setCurrent(L::Language::En);
        // m_folder is deleted with the fixture, so the settings are moved to a folder that lasts
        // until the program ends. Being static, it is made once and shared by the tests.
        static QTemporaryDir after;
        Defaults::useFileForTesting(after.filePath(u"settings.ini"_s));
    }

    // Built on first use and not in SetUp, so that a test can store a threshold or switch the
    // language first and see the call start with it.
    Call &call()
    {
        if (!m_call)
            m_call = std::make_unique<Call>(ChatScope {});
        return *m_call;
    }
    // The call running as the lifecycle starts it: the route applied, the audio up.
    void startLive()
    {
        // The phase comes first: the engine treats picks and device changes differently in a live
        // phase, and this is what makes it live without a line.
        call().setPhaseForTesting({Call::Phase::Kind::Listening, {}});
        call().applyRoute(true);
        // What the microphone delivers is gathered in m_heard, so a test can tell by the size
        // whether capture still reaches the handler given here.
        call().audio().start([this](QByteArray chunk) { m_heard.append(chunk); });
    }

    QTemporaryDir m_folder;
    Capture::Fake m_microphone;
    PcmPlayer::Fake m_speaker;
    std::function<QString()> m_user;
    // Read through the function set in SetUp, so this is the account whose key the threshold is
    // stored under.
    QString m_signedIn = u"ann"_s;
    std::unique_ptr<Call> m_call;
    QByteArray m_heard;
};

TEST_F(CallTest, ANewCallStartsIdleWithTheUsersThreshold)
{
    // The number is stored as text and must still be taken as -41, as the gate shows below.
    Defaults::set(VoiceTuning::accountKey(u"ann"_s), u"-41"_s); // as the settings file gives it back
    L::setCurrent(L::Language::He);
    // The first use of call() builds it, so the stored threshold and the Hebrew language above are
    // already in place.
    const Call::State &state = call().state();
    EXPECT_EQ(state.phase, Call::Phase {});
    EXPECT_FALSE(state.phase.live());
    EXPECT_EQ(state.speaker, 100);
    // One hour is included before the service has said anything, while nothing remains yet.
    EXPECT_EQ(state.includedSeconds, 3600);
    EXPECT_EQ(state.remainingSeconds, 0);
    EXPECT_EQ(state.voice, u"Orus"_s);
    EXPECT_EQ(state.voiceNames, QStringList {u"Orus"_s});
    EXPECT_EQ(state.language, u"auto"_s);
    EXPECT_EQ(state.provider, u"openai"_s);
    EXPECT_EQ(state.route, Route::Speaker);
    EXPECT_EQ(state.routeDetail, u"רמקול ה-Mac"_s);
    EXPECT_EQ(state.inputName, u"Mac"_s);
    EXPECT_EQ(state.microphoneDB, -80);
    // The state still shows the default of -33 here, although the gate already works with the
    // user's -41. Before a call runs the two are separate values.
    EXPECT_EQ(state.effectiveThresholdDB, -33);
    EXPECT_FALSE(call().routePicked());
    EXPECT_FALSE(call().audio().running());
    EXPECT_EQ(VoiceTuning::shared().account(), u"ann"_s);
    EXPECT_EQ(call().bargeGate().thresholdDB(), -41);
    EXPECT_EQ(call().bargeGate().inputLevelDB(), -80);
    EXPECT_FALSE(call().bargeGate().echoFloor());
    // The session was not touched: nothing is applied before a call runs.
    EXPECT_FALSE(AudioSession::shared().active());
}

TEST_F(CallTest, RoutesHaveTheirRawNames)
{
    // Names must survive the trip there and back for each of the three routes.
    for (Route route : {Route::Speaker, Route::Receiver, Route::Bluetooth}) {
        EXPECT_EQ(Call::routeNamed(Call::routeName(route)), route);
    }
    EXPECT_EQ(Call::routeName(Route::Bluetooth), u"bluetooth"_s);
    // The match is case-sensitive, and an unknown or empty name gives no route instead of falling
    // back to one.
    EXPECT_EQ(Call::routeNamed(u"Speaker"_s), std::nullopt);
    EXPECT_EQ(Call::routeNamed(QString()), std::nullopt);
}

struct LabelCase
{
    const char *name;
    L::Language app;
    QString language;
    QString provider;
    QString expected;
};

using rows::PrintTo; // a failing row prints as its name

// The label is made by a static function, so no call is needed. It depends on the app's language,
// which is process-wide and is put back after each row.
class LanguageLabel : public testing::TestWithParam<LabelCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(LanguageLabel, ShowsTheLanguageOrWhatAutoFollows)
{
    L::setCurrent(GetParam().app);
    EXPECT_EQ(Call::languageLabel(GetParam().language, GetParam().provider), GetParam().expected);
}

// With openai, "auto" reads as Hebrew in each of the three app languages. With gemini it says that
// it follows the app and names the language this comes to. A chosen language is shown under its
// own name, and a code that is not in the table reads as English even when the app is in Hebrew.
INSTANTIATE_TEST_SUITE_P(Values, LanguageLabel,
    testing::Values(LabelCase {"autoOpenaiEnglish", L::Language::En, u"auto"_s, u"openai"_s, u"עברית"_s},
        LabelCase {"autoOpenaiHebrew", L::Language::He, u"auto"_s, u"openai"_s, u"עברית"_s},
        LabelCase {"autoOpenaiRussian", L::Language::Ru, u"auto"_s, u"openai"_s, u"עברית"_s},
        LabelCase {
            "autoGeminiEnglish", L::Language::En, u"auto"_s, u"gemini"_s, u"Follow app language · English"_s},
        LabelCase {
            "autoGeminiHebrew", L::Language::He, u"auto"_s, u"gemini"_s, u"לפי שפת האפליקציה · עברית"_s},
        LabelCase {
            "autoGeminiRussian", L::Language::Ru, u"auto"_s, u"gemini"_s, u"Как в приложении · Русский"_s},
        LabelCase {"aChosenLanguage", L::Language::Ru, u"ja"_s, u"gemini"_s, u"日本語"_s},
        LabelCase {"aCodeOutsideTheTable", L::Language::He, u"xx"_s, u"openai"_s, u"English"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// For openai the voice passed in makes no difference: Orus and Kore both read as Stone. For gemini
// the given voice is shown.
TEST(ProviderLabel, NamesTheProviderAndItsVoice)
{
    EXPECT_EQ(Call::providerLabel(u"openai"_s, u"Orus"_s), u"GPT-Live · Stone"_s);
    EXPECT_EQ(Call::providerLabel(u"openai"_s, u"Kore"_s), u"GPT-Live · Stone"_s);
    EXPECT_EQ(Call::providerLabel(u"gemini"_s, u"Orus"_s), u"Gemini Live · Orus"_s);
}

struct QuotaCase
{
    const char *name;
    std::vector<const char *> updates; // JSON objects, applied in order
    double remaining;
    double included;
};

class Quota : public CallTest, public testing::WithParamInterface<QuotaCase>
{
};

TEST_P(Quota, AppliesTheQuotaFields)
{
    // The updates go to one and the same call, so a later row entry can show what an earlier one
    // left behind.
    for (const char *update : GetParam().updates)
        call().updateQuota(QJsonDocument::fromJson(update).object());
    EXPECT_EQ(call().state().remainingSeconds, GetParam().remaining);
    EXPECT_EQ(call().state().includedSeconds, GetParam().included);
}

// Included time is the base plus the extra, worked out anew with each update: 1800 + 600 is 2400,
// and without a base 3600 + 600 is 4200. Remaining time is kept when its field is absent. So after
// 120 remaining and 600 extra, an empty update leaves 120 but takes the included time back to
// 3600. A number sent as a string counts as absent.
INSTANTIATE_TEST_SUITE_P(Values, Quota,
    testing::Values(QuotaCase {"noFields", {"{}"}, 0, 3600},
        QuotaCase {"extraOnly", {R"({"extra_seconds": 600})"}, 0, 4200},
        QuotaCase {"includedAndExtra",
            {R"({"included_seconds": 1800, "extra_seconds": 600, "remaining_seconds": 90.5})"}, 90.5, 2400},
        QuotaCase {"remainingKeptWithoutTheField",
            {R"({"remaining_seconds": 120, "extra_seconds": 600})", "{}"}, 120, 3600},
        QuotaCase {"fieldsOfAnotherTypeAreAbsent",
            {R"({"remaining_seconds": 120})", R"({"remaining_seconds": "50", "included_seconds": "900"})"},
            120, 3600}),
    [](const auto &row) { return std::string(row.param.name); });

// One thing that happens to a call, in order.
struct Act
{
    enum class Kind { Apply, Select, Devices, Read } kind;
    // Read for Select alone, as the list below is for Devices alone. The other kinds ignore both.
    Route route = Route::Speaker;
    Devices devices = {};
};

// This builder and the three after it set just what their kind uses and leave the rest at its
// default.
Act apply()
{
    return {Act::Kind::Apply};
}
Act select(Route route)
{
    return {Act::Kind::Select, route};
}
Act devices(Devices devices)
{
    return {Act::Kind::Devices, Route::Speaker, std::move(devices)};
}
Act read()
{
    return {Act::Kind::Read};
}

struct RouteCase
{
    const char *name;
    Devices start;
    // When true, startLive() runs before the acts, so the route has been applied once already.
    // Otherwise the acts run without a call in progress.
    bool live;
    std::vector<Act> acts;
    Route route;
    QString routeDetail;
    QString inputName;
    // Left out of a row it means that no notice may be shown, and that is checked too.
    QString notice = {};
    L::Language language = L::Language::En;
};

class Routes : public CallTest, public testing::WithParamInterface<RouteCase>
{
};

TEST_P(Routes, FollowTheRules)
{
    const RouteCase &row = GetParam();
    // Set before the call is built or the route is read, because the route's texts are made in the
    // language of that moment.
    L::setCurrent(row.language);
    AudioSession::shared().setDevicesForTesting(row.start.inputs, row.start.outputs);
    if (row.live)
        startLive();
    for (const Act &act : row.acts) {
        switch (act.kind) {
        case Act::Kind::Apply:
            call().applyRoute(true);
            break;
        case Act::Kind::Select:
            call().selectRoute(act.route);
            break;
        case Act::Kind::Devices:
            AudioSession::shared().setDevicesForTesting(act.devices.inputs, act.devices.outputs);
            break;
        case Act::Kind::Read:
            call().readRoute();
            break;
        }
    }
    EXPECT_EQ(call().state().route, row.route);
    EXPECT_EQ(call().state().routeDetail, row.routeDetail);
    EXPECT_EQ(call().state().inputName, row.inputName);
    EXPECT_EQ(call().state().notice, row.notice);
    if (row.live) {
        // The call's audio runs on what the session routes to.
        const AudioSession::Route now = AudioSession::shared().currentRoute();
        // value(0) gives an empty device when the list is empty, so a session without a route
        // fails the comparison instead of crashing.
        EXPECT_EQ(call().audio().inputDevice(), now.inputs.value(0).id);
        EXPECT_EQ(call().audio().outputDevice(), now.outputs.value(0).id);
        EXPECT_TRUE(call().audio().running());
    }
}

// The music box stands first and is therefore the default output. The built-in microphone is the
// one input, as the box has none.
const Devices musicBoxOnly {{builtInMic}, {musicBox, builtInSpeaker}};

// The same pick ends differently by timing. During a call, Bluetooth without a headset restores
// the old route and shows a notice; before a call it is accepted, and apply() later falls back to
// the speaker without one. A headset that arrives in a call is taken over unless a route was
// picked. Receiver means the session's default output, so with the music box first a picked
// Receiver reads as Bluetooth.
INSTANTIATE_TEST_SUITE_P(Values, Routes,
    testing::Values(RouteCase {"aHeadsetArrivingTakesOverWhenNothingWasPicked", builtIn, true,
                        {devices(withHeadset)}, Route::Bluetooth, u"Ann's Buds"_s, u"Ann's Buds"_s},
        RouteCase {"aHeadsetPresentAtTheStartIsTaken", withHeadset, true, {}, Route::Bluetooth,
            u"Ann's Buds"_s, u"Ann's Buds"_s},
        RouteCase {"aHeadsetArrivingLeavesAPickedSpeaker", builtIn, true,
            {select(Route::Speaker), devices(withHeadset)}, Route::Speaker, u"Mac speaker"_s, u"Mac"_s},
        RouteCase {"aHeadsetLeavingFallsBackToTheSpeaker", withHeadset, true, {devices(builtIn)},
            Route::Speaker, u"Mac speaker"_s, u"Mac"_s},
        RouteCase {"aPickedHeadsetLeavingFallsBackToo", withHeadset, true,
            {select(Route::Bluetooth), devices(builtIn)}, Route::Speaker, u"Mac speaker"_s, u"Mac"_s},
        RouteCase {"theSpeakerPickedOverAHeadset", withHeadset, true, {select(Route::Speaker)},
            Route::Speaker, u"Mac speaker"_s, u"Mac"_s},
        RouteCase {"bluetoothPickedWithoutAHeadsetRestoresTheRoute", builtIn, true,
            {select(Route::Bluetooth)}, Route::Speaker, u"Mac speaker"_s, u"Mac"_s,
            u"Connect a Bluetooth headset, then choose Bluetooth."_s},
        RouteCase {"aSuccessfulPickClearsTheNotice", builtIn, true,
            {select(Route::Bluetooth), select(Route::Speaker)}, Route::Speaker, u"Mac speaker"_s, u"Mac"_s},
        RouteCase {"anA2dpOutputReadsAsBluetooth", musicBoxOnly, false, {read()}, Route::Bluetooth,
            u"Music Box"_s, u"Mac"_s},
        RouteCase {"anA2dpOutputCannotBeApplied", musicBoxOnly, true, {select(Route::Bluetooth)},
            Route::Speaker, u"Mac speaker"_s, u"Mac"_s,
            u"Connect a Bluetooth headset, then choose Bluetooth."_s},
        RouteCase {"theBuiltInDevicesReadAsTheMac", builtIn, false, {read()}, Route::Speaker,
            u"Mac speaker"_s, u"Mac"_s},
        RouteCase {"theBuiltInSpeakerInRussian", builtIn, false, {read()}, Route::Speaker, u"Динамик Mac"_s,
            u"Mac"_s, {}, L::Language::Ru},
        RouteCase {"anotherMicrophoneIsNamed", {{usbMic, builtInMic}, {builtInSpeaker}}, false, {read()},
            Route::Speaker, u"Mac speaker"_s, u"Desk Microphone"_s},
        RouteCase {"theReceiverIsTheDefaultOutput", {{builtInMic}, {musicBox, builtInSpeaker}}, true,
            {select(Route::Receiver)}, Route::Bluetooth, u"Music Box"_s, u"Mac"_s},
        RouteCase {"bluetoothBeforeACallShowsTheHint", withHeadset, false, {select(Route::Bluetooth)},
            Route::Bluetooth, u"Bluetooth connects when the call starts"_s, u"Mac"_s},
        RouteCase {"bluetoothBeforeACallInHebrew", withHeadset, false, {select(Route::Bluetooth)},
            Route::Bluetooth, u"ה-Bluetooth יתחבר כשהשיחה תתחיל"_s, u"Mac"_s, {}, L::Language::He},
        RouteCase {"bluetoothBeforeACallInRussian", withHeadset, false, {select(Route::Bluetooth)},
            Route::Bluetooth, u"Bluetooth подключится, когда начнётся звонок"_s, u"Mac"_s, {},
            L::Language::Ru},
        RouteCase {"theSpeakerBeforeACallShowsTheOwnSpeaker", withHeadset, false,
            {select(Route::Bluetooth), select(Route::Speaker)}, Route::Speaker, u"Mac speaker"_s, u"Mac"_s},
        RouteCase {"bluetoothPickedBeforeTheStartFallsBackWithoutAHeadset", builtIn, false,
            {select(Route::Bluetooth), apply()}, Route::Speaker, u"Mac speaker"_s, u"Mac"_s},
        RouteCase {"aHeadsetArrivingOutsideACallIsOnlyRead", builtIn, false, {devices(withHeadset)},
            Route::Speaker, u"Mac speaker"_s, u"Mac"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The volume control's percent is the playback gain, within 0…300 %.
TEST_F(CallTest, TheSpeakerVolumeSetsTheClampedPlaybackGain)
{
    // Without pacing the chunks reach the fake speaker during play(), so the three can be counted
    // right after the loop.
    call().audio().setPaced(false);
    call().audio().start([](QByteArray) {});
    // Samples are 16-bit little-endian, so the bytes 00 10 are 0x1000, which is 4096.
    const QByteArray chunk = QByteArray::fromHex("0010"); // 4096 of 32767
    for (int percent : {-20, 50, 450}) {
        call().setSpeaker(percent);
        call().audio().play(chunk);
    }
    // The state keeps the 450 it was given; the limit works on the gain. So -20 plays at 0, 50 at
    // 0.5 and 450 at 3.0, as the three scheduled samples show.
    EXPECT_EQ(call().state().speaker, 450);
    ASSERT_EQ(m_speaker.scheduled.size(), 3U);
    EXPECT_EQ(m_speaker.scheduled[0].front(), 0.0F);
    EXPECT_NEAR(m_speaker.scheduled[1].front(), 0.5F * 4096.0F / 32767.0F, 1e-3);
    // Three times louder, less what the limiter's attack takes of the first sample.
    EXPECT_GT(m_speaker.scheduled[2].front(), 0.0F);
    EXPECT_LE(m_speaker.scheduled[2].front(), 3.0F * 4096.0F / 32767.0F);
}

TEST_F(CallTest, ChoosingBluetoothBeforeACallLeavesTheSessionAlone)
{
    // A headset is present, so the session stays untouched because no call runs and not because
    // there is nothing to connect.
    AudioSession::shared().setDevicesForTesting(withHeadset.inputs, withHeadset.outputs);
    call().selectRoute(Route::Bluetooth);
    // The pick itself is remembered in the call, to be applied at the start. The checks below show
    // that none of it has reached the session.
    EXPECT_TRUE(call().routePicked());
    EXPECT_FALSE(AudioSession::shared().active());
    EXPECT_EQ(AudioSession::shared().configuration(), AudioSession::Configuration {});
    EXPECT_EQ(AudioSession::shared().preferredInput(), std::nullopt);
}

TEST_F(CallTest, ApplyingConfiguresAndActivatesTheSessionForVoice)
{
    call().applyRoute(true);
    const AudioSession::Configuration configuration = AudioSession::shared().configuration();
    EXPECT_EQ(configuration.category, AudioSession::Category::PlayAndRecord);
    EXPECT_EQ(configuration.mode, AudioSession::Mode::VoiceChat);
    // The option is compared as a whole: Bluetooth is allowed and nothing else is set. The speaker
    // is reached by the override below and not by an option.
    EXPECT_EQ(configuration.options, AudioSession::Options(AudioSession::Option::AllowBluetooth));
    EXPECT_TRUE(AudioSession::shared().active());
    EXPECT_EQ(AudioSession::shared().outputOverride(), AudioSession::Override::Speaker);
    // The preferred microphone is named by its id, so the built-in one is asked for even if
    // another stands first.
    EXPECT_EQ(AudioSession::shared().preferredInput(), builtInMic.id);
}

TEST_F(CallTest, AnAlreadyConfiguredSessionIsNotConfiguredAgain)
{
    AudioSession &session = AudioSession::shared();
    // The session has one option more than the call itself would set. It must still count as
    // configured, so the call may not insist on an exact match of the options.
    session.setCategory(AudioSession::Category::PlayAndRecord, AudioSession::Mode::VoiceChat,
        AudioSession::Option::AllowBluetooth | AudioSession::Option::DefaultToSpeaker);
    // From here on a setCategory would be refused, and the refusal would come out of applyRoute().
    // That makes "not configured again" something the test can see.
    session.failForTesting(AudioSession::Call::SetCategory, u"busy"_s);
    EXPECT_NO_THROW(call().applyRoute(true));
}

struct RefusalCase
{
    const char *name;
    // The one step of the session that fails in this row. Applying a route passes through each of
    // the four, so a refusal at any of them must be handled alike.
    AudioSession::Call refused;
};

class RouteRefusals : public CallTest, public testing::WithParamInterface<RefusalCase>
{
};

// A refusal of the session reaches the start, and a pick made during a call shows it and keeps
// the route it had.
TEST_P(RouteRefusals, ReachTheStartAndAPickShowsThem)
{
    // The refusal stays in force, so it meets both the applyRoute() and the pick further down.
    AudioSession::shared().failForTesting(GetParam().refused, u"The audio device is busy."_s);
    // applyRoute() lets the exception out, for the start to deal with. selectRoute() below catches
    // it and turns its text into the notice.
    EXPECT_THROW(call().applyRoute(true), AudioSession::Failed);
    // Speaking is a live phase as well, so the pick is applied at once instead of being remembered
    // for the start.
    call().setPhaseForTesting({Call::Phase::Kind::Speaking, {}});
    call().selectRoute(Route::Receiver);
    EXPECT_EQ(call().state().route, Route::Speaker);
    EXPECT_EQ(call().state().notice, u"The audio device is busy."_s);
}

INSTANTIATE_TEST_SUITE_P(Values, RouteRefusals,
    testing::Values(RefusalCase {"category", AudioSession::Call::SetCategory},
        RefusalCase {"activation", AudioSession::Call::SetActive},
        RefusalCase {"preferredInput", AudioSession::Call::SetPreferredInput},
        RefusalCase {"override", AudioSession::Call::OverrideOutput}),
    [](const auto &row) { return std::string(row.param.name); });

// A device change is not a pick by the user, so a refused reapply shows no notice. The call then
// reports what the session now routes to, which is why the music box reads as Bluetooth here
// although it could not be picked as such.
TEST_F(CallTest, AFailedReapplyAfterADeviceChangeOnlyReadsTheRoute)
{
    startLive();
    AudioSession::shared().failForTesting(AudioSession::Call::SetActive, u"busy"_s);
    AudioSession::shared().setDevicesForTesting({usbMic}, {musicBox});
    EXPECT_EQ(call().state().notice, QString());
    EXPECT_EQ(call().state().route, Route::Bluetooth);
    EXPECT_EQ(call().state().routeDetail, u"Music Box"_s);
    EXPECT_EQ(call().state().inputName, u"Desk Microphone"_s);
}

// A new route reopens capture and playback as the watchdog would, and speech goes on.
TEST_F(CallTest, TheAudioIsReopenedOnTheNewRoute)
{
    startLive();
    ASSERT_EQ(m_microphone.running(), 1);
    // Puts speech into the player before the devices change, so the reopening happens in the
    // middle of playback.
    call().audio().play(QByteArray(4800, '\x10'));
    AudioSession::shared().setDevicesForTesting(withHeadset.inputs, withHeadset.outputs);
    EXPECT_EQ(call().audio().inputDevice(), headsetMic.id);
    EXPECT_EQ(call().audio().outputDevice(), headsetOut.id);
    // One running capture and not two: the old one must be stopped when the new one opens, and the
    // same goes for the speaker.
    EXPECT_EQ(m_microphone.running(), 1);
    EXPECT_EQ(m_speaker.running(), 1);
    // Fed after the change, so the bytes come through the reopened capture. They must still reach
    // the handler given to start(), and in full.
    m_microphone.feed(QByteArray(4800, '\x01'));
    EXPECT_EQ(m_heard.size(), 4800);
}

TEST_F(CallTest, DeviceListsChangingTenTimesASecondEndOnTheLastOne)
{
    startLive();
    for (int change = 0; change < 40; ++change) {
        // Even rounds bring the headset and odd ones take it away. The last round is 39, which is
        // odd, so the built-in devices remain and the speaker is the route to expect.
        const Devices &now = change % 2 ? builtIn : withHeadset;
        AudioSession::shared().setDevicesForTesting(now.inputs, now.outputs);
        // A device with no name at all still reads without harm.
        AudioSession::shared().setDevicesForTesting(
            now.inputs + QList<Input> {{InputPort::Other, {}, "x"}}, now.outputs);
    }
    EXPECT_EQ(call().state().route, Route::Speaker);
    EXPECT_EQ(call().state().routeDetail, u"Mac speaker"_s);
    EXPECT_TRUE(call().audio().running());
    // Eighty lists were given in a row, and each could have reopened the audio. One capture left
    // running shows that none of the reopenings piled up.
    EXPECT_EQ(m_microphone.running(), 1);
}

TEST_F(CallTest, BecomingActiveWithoutAnInterruptionChangesNothing)
{
    startLive();
    AudioSession::shared().failForTesting(AudioSession::Call::SetActive, u"busy"_s);
    // A copy by value, so that later changes in the engine's state cannot move the values compared
    // below.
    const Call::State before = call().state();
    AppPhase::shared().setActiveForTesting(false);
    AppPhase::shared().setActiveForTesting(true);
    // Takes the forced phase away again. TearDown does not touch AppPhase, so the test has to do
    // this itself.
    AppPhase::shared().setActiveForTesting(std::nullopt);
    EXPECT_FALSE(call().interrupted());
    EXPECT_EQ(call().state().route, before.route);
    EXPECT_EQ(call().state().routeDetail, before.routeDetail);
    EXPECT_EQ(call().state().notice, before.notice);
}

TEST_F(CallTest, AGoneCallHearsNoMoreRouteChanges)
{
    startLive();
    // The session outlives the call, so the call's subscription to it must end here. Otherwise the
    // device change below would reach a destroyed object.
    m_call.reset();
    EXPECT_NO_FATAL_FAILURE(
        AudioSession::shared().setDevicesForTesting(withHeadset.inputs, withHeadset.outputs));
}

} // namespace
