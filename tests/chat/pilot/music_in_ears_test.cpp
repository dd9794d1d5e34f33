/*
 * Checks how MusicInEars::open sets up the shared AudioSession from three inputs: the
 * configuration its caller asks for, the saved preference and the outputs now connected. A test
 * puts the preference in Defaults and the outputs in the session, opens, then reads the
 * configuration and the active flag back. Both stores outlive a single test, so the fixture clears
 * them before and after. A table covers the combinations and the refusals; the separate tests open
 * twice in one session or leave the outputs alone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "chat/pilot/music_in_ears.h"
#include "core/defaults.h"
#include "platform/audio_session.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

// A failing row names the configuration, not its bytes.
static void PrintTo(const AudioSession::Configuration &configuration, std::ostream *out)
{
    // The enumerator's integer value is the index, so the words must stay in the order of the
    // enum, and a new category or mode needs its word here as well.
    static const char *const categories[]
        = {"ambient", "solo ambient", "playback", "record", "play and record"};
    static const char *const modes[] = {"default", "spoken audio", "voice chat"};
    *out << categories[int(configuration.category)] << ", " << modes[int(configuration.mode)] << ", options "
         << configuration.options.toInt();
}

namespace music_in_ears_test_file {

namespace {

using Port = AudioSession::Port;
using Mode = AudioSession::Mode;
using Category = AudioSession::Category;
using Options = AudioSession::Options;
using Configuration = AudioSession::Configuration;
using Call = AudioSession::Call;

// Removing this key gives a third state, never set, which is stored differently from false but
// must lead to the same configuration.
const QString keepMusicKey = u"qv.voice.keepMusic"_s;
// What both recording callers ask for: allow Bluetooth + default to the speaker.
const Options callersOptions = Options::fromInt(12);
// Mixing with others + Bluetooth A2DP: what keeps the music playing.
const Configuration mixing {Category::PlayAndRecord, Mode::Default, Options::fromInt(33)};
// The expected result for a note when mixing does not apply: the caller's mode and options arrive
// untouched.
const Configuration noteAsAsked {Category::PlayAndRecord, Mode::SpokenAudio, callersOptions};

class MusicInEarsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Outputs or a planned failure left by an earlier test could otherwise decide this one's
        // result.
        AudioSession::shared().resetForTesting();
        Defaults::remove(keepMusicKey);
    }
    void TearDown() override
    {
        AudioSession::shared().resetForTesting();
        Defaults::remove(keepMusicKey);
    }
};

struct OpenCase
{
    const char *name;
    std::optional<bool> keepMusic; // nothing: never set
    QList<Port> outputs;
    // The session call that is made to fail; nothing lets both calls succeed.
    std::optional<Call> refused;
    Configuration expected; // what the session holds afterwards
};

class MusicInEarsOpen : public MusicInEarsTest, public testing::WithParamInterface<OpenCase>
{
};

TEST_P(MusicInEarsOpen, ConfiguresAndActivatesOrPassesTheRefusalOn)
{
    const OpenCase &row = GetParam();
    // An unset preference is not written at all: storing false for it would hide a wrong default.
    if (row.keepMusic)
        Defaults::set(keepMusicKey, *row.keepMusic);
    AudioSession &session = AudioSession::shared();
    session.setOutputsForTesting(row.outputs);
    if (row.refused)
        session.failForTesting(*row.refused, u"Session busy"_s);

    // Stays empty unless open throws, so the comparison below catches a missing error as well as
    // an unexpected one.
    std::optional<QString> thrown;
    try {
        MusicInEars::open(Mode::SpokenAudio, callersOptions, u"note"_s);
    } catch (const AudioSession::Failed &failure) {
        thrown = failure.reason;
    }

    // The session's own error reaches the caller unchanged, and nothing is undone or retried.
    EXPECT_EQ(thrown, row.refused ? std::optional(u"Session busy"_s) : std::nullopt);
    EXPECT_EQ(session.configuration(), row.expected);
    // A refusal of either call leaves the session inactive, because activation is the last step.
    EXPECT_EQ(session.active(), !row.refused);
}

// Mixing needs the preference on and at least one output worn on the ears: wired headphones or a
// Bluetooth port. Speaker, line out, HDMI, USB or no output keep the caller's configuration, while
// headphones listed after a speaker and HDMI are still enough.
INSTANTIATE_TEST_SUITE_P(Rows, MusicInEarsOpen,
    testing::Values(
        OpenCase {"unsetWithHeadphones", std::nullopt, {Port::Headphones}, std::nullopt, noteAsAsked},
        OpenCase {"offWithBluetooth", false, {Port::BluetoothA2dp}, std::nullopt, noteAsAsked},
        OpenCase {"onWithSpeakerOnly", true, {Port::Speaker}, std::nullopt, noteAsAsked},
        OpenCase {"onWithNoOutputs", true, {}, std::nullopt, noteAsAsked},
        OpenCase {
            "onWithRoomOutputs", true, {Port::LineOut, Port::Hdmi, Port::Usb}, std::nullopt, noteAsAsked},
        OpenCase {"onWithWiredHeadphones", true, {Port::Headphones}, std::nullopt, mixing},
        OpenCase {"onWithBluetoothA2dp", true, {Port::BluetoothA2dp}, std::nullopt, mixing},
        OpenCase {"onWithBluetoothLe", true, {Port::BluetoothLe}, std::nullopt, mixing},
        OpenCase {"onWithBluetoothHfp", true, {Port::BluetoothHfp}, std::nullopt, mixing},
        OpenCase {"onWithHeadphonesAmongSeveral", true, {Port::Speaker, Port::Hdmi, Port::Headphones},
            std::nullopt, mixing},
        // A refused category leaves the session as it was, and activation is not tried.
        OpenCase {"categoryRefused", std::nullopt, {Port::Speaker}, Call::SetCategory, Configuration {}},
        OpenCase {
            "categoryRefusedWhileMixing", true, {Port::Headphones}, Call::SetCategory, Configuration {}},
        // A refused activation keeps the category just set.
        OpenCase {"activationRefused", std::nullopt, {Port::Speaker}, Call::SetActive, noteAsAsked},
        OpenCase {"activationRefusedWhileMixing", true, {Port::BluetoothLe}, Call::SetActive, mixing}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(MusicInEarsTest, TheVoicePilotKeepsItsOwnModeAndMixesOnlyWithHeadphones)
{
    AudioSession &session = AudioSession::shared();
    Defaults::set(keepMusicKey, true);
    session.setOutputsForTesting({Port::Speaker});
    MusicInEars::open(Mode::Default, callersOptions, u"control"_s);
    // The pilot asks for the default mode, which mixing uses too, so only the options tell the two
    // results apart: 12 as asked, 33 when mixing.
    EXPECT_EQ(
        session.configuration(), (Configuration {Category::PlayAndRecord, Mode::Default, callersOptions}));

    // The route changed to headphones: the pilot opens again and now mixes.
    session.setOutputsForTesting({Port::BluetoothHfp});
    // There is no reset in between: a second opening replaces the configuration of a session that
    // is already active.
    MusicInEars::open(Mode::Default, callersOptions, u"control"_s);
    EXPECT_EQ(session.configuration(), mixing);
    EXPECT_TRUE(session.active());
}

TEST_F(MusicInEarsTest, ThePreferenceIsReadAtEveryOpening)
{
    AudioSession &session = AudioSession::shared();
    session.setOutputsForTesting({Port::Headphones});
    Defaults::set(keepMusicKey, true);
    MusicInEars::open(Mode::SpokenAudio, callersOptions, u"note"_s);
    EXPECT_EQ(session.configuration(), mixing);

    // The outputs stay the same, so a changed result can come only from reading the preference
    // again.
    Defaults::set(keepMusicKey, false);
    MusicInEars::open(Mode::SpokenAudio, callersOptions, u"note"_s);
    EXPECT_EQ(session.configuration(), noteAsAsked);
}

// This desktop cannot tell headphones from speakers, so keeping music never applies here.
TEST_F(MusicInEarsTest, OnThisDesktopTheCallersConfigurationAlwaysStands)
{
    // No outputs are set here, unlike in the tests above, so the result rests on what the session
    // reports by itself.
    Defaults::set(keepMusicKey, true);
    MusicInEars::open(Mode::SpokenAudio, callersOptions, u"note"_s);
    EXPECT_EQ(AudioSession::shared().configuration(), noteAsAsked);
    EXPECT_TRUE(AudioSession::shared().active());
}

} // namespace

} // namespace music_in_ears_test_file
