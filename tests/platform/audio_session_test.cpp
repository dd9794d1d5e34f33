/*
 * Checks how the shared audio session turns lists of devices, a preferred input and an output
 * override into a route, how it sorts devices into kinds by their ids, and what it reports when
 * the lists change. Most tests hand the session made-up devices, and their fixture resets it
 * around each test, because one object serves the whole process. The order of a list carries
 * meaning: its first device is the default. The last two tests use the machine's real devices and
 * skip what the machine can't offer.
 */
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QMediaDevices>
#include <QObject>

#include <optional>
#include <string>

#include "platform/audio_session.h"
#include "platform/pcm_player.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

using Input = AudioSession::Input;
using Output = AudioSession::Output;
using InputPort = AudioSession::InputPort;
using Port = AudioSession::Port;
using Change = AudioSession::Change;

const Input builtInMic {
    InputPort::BuiltInMic, u"Built-in Audio"_s, "alsa_input.pci-0000_00_1f.3.analog-stereo"};
// The headset's two halves share the name Buds and the AA_BB part of their ids, but the ids'
// prefixes and endings differ, so pairing them can't rest on equal ids.
const Input headsetMic {InputPort::BluetoothHfp, u"Buds"_s, "bluez_input.AA_BB.0"};
const Input deskMic {InputPort::Other, u"Desk Mic"_s, "alsa_input.usb-Desk-00.mono-fallback"};
const Output builtInSpeaker {
    Port::Speaker, u"Built-in Audio"_s, "alsa_output.pci-0000_00_1f.3.analog-stereo"};
const Output headsetOut {Port::BluetoothHfp, u"Buds"_s, "bluez_output.AA_BB.1"};
const Output screen {Port::Hdmi, u"Screen"_s, "alsa_output.pci-0000_01_00.1.hdmi-stereo"};

class AudioSessionRoutes : public testing::Test
{
protected:
    // The built-in microphone and the screen come first and so are the defaults. The speaker is
    // second on purpose: a Speaker override then visibly moves the route away from the screen.
    void SetUp() override
    {
        session().resetForTesting();
        // Never the machine's own devices in these tests.
        session().setDevicesForTesting({builtInMic, deskMic}, {screen, builtInSpeaker});
    }
    // Devices, choices and forced failures live in the shared session and would otherwise reach
    // the tests that run next.
    void TearDown() override { session().resetForTesting(); }
    static AudioSession &session() { return AudioSession::shared(); }
};

// One id is put through both the input and the output guess, whichever direction its prefix names.
struct KindCase
{
    const char *name;
    QByteArray id;
    InputPort input;
    Port output;
};

using rows::PrintTo; // a failing row prints as its name

class DeviceKinds : public testing::TestWithParam<KindCase>
{
};

TEST_P(DeviceKinds, AreGuessedFromTheSoundServersIds)
{
    EXPECT_EQ(AudioSession::inputKind(GetParam().id), GetParam().input);
    EXPECT_EQ(AudioSession::outputKind(GetParam().id), GetParam().output);
}

// The rows differ in small parts of the id. Adding .monitor to the built-in analog id turns the
// input kind from BuiltInMic to Other but leaves the output at Speaker; handsfree_head_unit
// against a2dp-sink changes only the output kind. An id that fits no pattern ends as Other and
// LineOut.
INSTANTIATE_TEST_SUITE_P(Values, DeviceKinds,
    testing::Values(KindCase {"builtInAnalog", "alsa_output.pci-0000_00_1f.3.analog-stereo",
                        InputPort::BuiltInMic, Port::Speaker},
        KindCase {"bluetoothHandsFree", "bluez_output.AA_BB_CC.handsfree_head_unit", InputPort::BluetoothHfp,
            Port::BluetoothHfp},
        KindCase {"bluetoothMusic", "bluez_output.AA_BB_CC.a2dp-sink", InputPort::BluetoothHfp,
            Port::BluetoothA2dp},
        KindCase {"whatTheSpeakerPlaysIsNoMicrophone", "alsa_output.pci-0000_00_1f.3.analog-stereo.monitor",
            InputPort::Other, Port::Speaker},
        KindCase {"hdmi", "alsa_output.pci-0000_01_00.1.hdmi-stereo", InputPort::Other, Port::Hdmi},
        KindCase {"usb", "alsa_input.usb-Desk-00.mono-fallback", InputPort::Other, Port::Usb},
        KindCase {"anythingElse", "echo-cancel-source", InputPort::Other, Port::LineOut},
        KindCase {"empty", "", InputPort::Other, Port::LineOut}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AudioSessionRoutes, TheDefaultDevicesMakeTheRouteUntilTheAppAsks)
{
    AudioSession::Route route = session().currentRoute();
    EXPECT_EQ(route.inputs, QList<Input> {builtInMic});
    EXPECT_EQ(route.outputs, QList<Output> {screen});

    // The desk microphone has no output of its own, so the move from screen to speaker comes from
    // the override alone.
    session().setPreferredInput(deskMic.id);
    session().overrideOutput(AudioSession::Override::Speaker);
    route = session().currentRoute();
    EXPECT_EQ(route.inputs, QList<Input> {deskMic});
    EXPECT_EQ(route.outputs, QList<Output> {builtInSpeaker});

    session().overrideOutput(AudioSession::Override::None);
    session().setPreferredInput(std::nullopt);
    EXPECT_EQ(session().currentRoute().outputs, QList<Output> {screen});
}

TEST_F(AudioSessionRoutes, AHeadsetAsTheInputBringsItsEarpiece)
{
    // The speaker is listed first, so the headset's output can be the answer only through the
    // chosen input, not as the default.
    session().setDevicesForTesting({builtInMic, headsetMic}, {builtInSpeaker, headsetOut});
    session().setPreferredInput(headsetMic.id);
    AudioSession::Route route = session().currentRoute();
    EXPECT_EQ(route.inputs, QList<Input> {headsetMic});
    EXPECT_EQ(route.outputs, QList<Output> {headsetOut});
    // The speaker override wins over the earpiece.
    session().overrideOutput(AudioSession::Override::Speaker);
    EXPECT_EQ(session().currentRoute().outputs, QList<Output> {builtInSpeaker});
}

TEST_F(AudioSessionRoutes, APreferredInputThatLeftGivesWayToTheDefault)
{
    // The choice has to be made while the device is still listed. When the device goes, the route
    // quietly falls back; only asking for the missing id again throws.
    session().setPreferredInput(deskMic.id);
    session().setDevicesForTesting({builtInMic}, {builtInSpeaker});
    EXPECT_EQ(session().currentRoute().inputs, QList<Input> {builtInMic});
    EXPECT_THROW(session().setPreferredInput(deskMic.id), AudioSession::Failed);
}

TEST_F(AudioSessionRoutes, NoDevicesIsAnEmptyRoute)
{
    // The override is still in force when the lists become empty, so the session must not invent a
    // speaker to satisfy it.
    session().overrideOutput(AudioSession::Override::Speaker);
    session().setDevicesForTesting({}, {});
    const AudioSession::Route route = session().currentRoute();
    EXPECT_TRUE(route.inputs.isEmpty());
    EXPECT_TRUE(route.outputs.isEmpty());
}

TEST_F(AudioSessionRoutes, RefusedCallsLeaveTheSessionAsItWas)
{
    // The desk microphone is listed, so the throw below comes from the forced failure and not from
    // an unknown id.
    session().failForTesting(AudioSession::Call::SetPreferredInput, u"no"_s);
    session().failForTesting(AudioSession::Call::OverrideOutput, u"no"_s);
    EXPECT_THROW(session().setPreferredInput(deskMic.id), AudioSession::Failed);
    EXPECT_THROW(session().overrideOutput(AudioSession::Override::Speaker), AudioSession::Failed);
    // A session that stored the choice before the call failed would show it here.
    EXPECT_EQ(session().preferredInput(), std::nullopt);
    EXPECT_EQ(session().outputOverride(), AudioSession::Override::None);
}

// The lists replace those from the fixture's SetUp, and the reason is judged against them.
struct ChangeCase
{
    const char *name;
    QList<Input> inputs;
    QList<Output> outputs;
    std::optional<Change> reason;
};

// Adds only the parameter interface, since TestWithParam would bring in a second testing::Test
// base.
class RouteChanges : public AudioSessionRoutes, public testing::WithParamInterface<ChangeCase>
{
};

TEST_P(RouteChanges, TellWhetherADeviceCameOrWent)
{
    QList<std::optional<Change>> told;
    // Connected after SetUp has set its devices, so only the change under test is counted.
    const QMetaObject::Connection listening = QObject::connect(&session().routes(), &AudioRoutes::changed,
        [&told](std::optional<Change> reason) { told.append(reason); });
    session().setDevicesForTesting(GetParam().inputs, GetParam().outputs);
    // The lambda holds a reference to the local list, while the sender outlives this test and is
    // reset in TearDown.
    QObject::disconnect(listening);
    // Inputs and outputs may both change in one call, yet one report is due. Stopping here also
    // keeps first() off an empty list.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first(), GetParam().reason);
}

// When the headset arrives as the screen leaves, the arrival is the reason told. The same devices
// in another order still count as a change, but with no reason.
INSTANTIATE_TEST_SUITE_P(Values, RouteChanges,
    testing::Values(ChangeCase {"anInputArrives", {builtInMic, deskMic, headsetMic}, {screen, builtInSpeaker},
                        Change::NewDeviceAvailable},
        ChangeCase {"anOutputArrivesAsAnotherLeaves", {builtInMic, deskMic}, {headsetOut, builtInSpeaker},
            Change::NewDeviceAvailable},
        ChangeCase {"anInputLeaves", {builtInMic}, {screen, builtInSpeaker}, Change::OldDeviceUnavailable},
        ChangeCase {"everythingLeaves", {}, {}, Change::OldDeviceUnavailable},
        ChangeCase {"anotherDefault", {deskMic, builtInMic}, {builtInSpeaker, screen}, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// What players ask of the route stays the answer it always was.
TEST_F(AudioSessionRoutes, TheOutputKindsAreNotTheDeviceLists)
{
    // With the headset as the sole output device, outputs() still answers Speaker.
    session().setDevicesForTesting({headsetMic}, {headsetOut});
    EXPECT_EQ(session().outputs(), QList<Port> {Port::Speaker});
    session().setOutputsForTesting({Port::Headphones});
    EXPECT_EQ(session().outputs(), QList<Port> {Port::Headphones});
}

// The machine's own devices, as the sound server lists them: every one named, the default first.
TEST(RealAudioDevices, AreListedAsTheMediaLibrariesSeeThem)
{
    AudioSession &session = AudioSession::shared();
    // Drops any made-up devices, so that the session lists the real ones.
    session.resetForTesting();
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (inputs.isEmpty() && outputs.isEmpty())
        GTEST_SKIP() << "this machine has no audio device";
    const QList<Input> listedInputs = session.availableInputs();
    const QList<Output> listedOutputs = session.availableOutputs();
    // Equal sizes make the first() calls below valid wherever Qt's own list isn't empty.
    ASSERT_EQ(listedInputs.size(), inputs.size());
    ASSERT_EQ(listedOutputs.size(), outputs.size());
    for (const Input &input : listedInputs) {
        EXPECT_FALSE(input.name.isEmpty());
        EXPECT_EQ(input.kind, AudioSession::inputKind(input.id));
    }
    for (const Output &output : listedOutputs)
        EXPECT_FALSE(output.name.isEmpty());
    if (!inputs.isEmpty()) {
        EXPECT_EQ(listedInputs.first().id, QMediaDevices::defaultAudioInput().id());
        // value(0) yields a default Input on an empty route, so the check fails instead of reading
        // out of range.
        EXPECT_EQ(session.currentRoute().inputs.value(0).id, QMediaDevices::defaultAudioInput().id());
    }
    if (!outputs.isEmpty()) {
        EXPECT_EQ(listedOutputs.first().id, QMediaDevices::defaultAudioOutput().id());
    }
}

TEST(RealAudioDevices, PlaybackOpensTheChosenOutputAndRefusesOneThatIsGone)
{
    PcmPlayer gone(24000);
    // An unknown id is refused at start(), not here. This half needs no audio device, so it comes
    // before the skip.
    gone.setOutputDevice("no-such-output");
    EXPECT_THROW(gone.start(), PcmPlayer::Trouble);
    EXPECT_FALSE(gone.running());

    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (outputs.isEmpty())
        GTEST_SKIP() << "this machine has no audio output";
    PcmPlayer chosen(24000);
    chosen.setOutputDevice(outputs.last().id());
    try {
        chosen.start();
    } catch (const PcmPlayer::Trouble &trouble) {
        // A listed output may still fail to open, which depends on the machine, so the test skips.
        GTEST_SKIP() << "the output did not start: " << trouble.what();
    }
    EXPECT_TRUE(chosen.running());
}

} // namespace
