/*
 * Keeps the app's audio choices behind one lock and works out the current route from them and the
 * device lists when asked; no choice is handed to the sound server. The lists are the tests' if
 * set, else the last ones seen, else a fresh answer from the backend. The first routes() call
 * starts the watch; from then on each device change runs through refreshDevices(), which compares
 * old and new lists, and tell(), which emits the outcome with the lock released.
 */
#include "platform/audio_session.h"

#include <algorithm>
#include <utility>

#include "platform/audio_devices.h"
#include "platform/media_module.h"

using namespace Qt::StringLiterals;

namespace {

// Keeps the backend's order, which matters: currentRoute() falls back to the first entry. Empty
// without a backend.
QList<AudioSession::Input> machineInputs()
{
    QList<AudioSession::Input> inputs;
    if (media::Backend *backend = media::backend())
        for (const media::DeviceName &device : backend->audioInputs())
            // A device without a description is still named, by the sound server's id.
            inputs.append({AudioSession::inputKind(device.id),
                device.description.isEmpty() ? QString::fromUtf8(device.id) : device.description, device.id});
    return inputs;
}

QList<AudioSession::Output> machineOutputs()
{
    QList<AudioSession::Output> outputs;
    if (media::Backend *backend = media::backend())
        for (const media::DeviceName &device : backend->audioOutputs())
            outputs.append({AudioSession::outputKind(device.id),
                device.description.isEmpty() ? QString::fromUtf8(device.id) : device.description, device.id});
    return outputs;
}

// True when a device of `from` has no entry with the same id in `in`; names and kinds are not
// compared. {a, b} against {a} is true, {a} against {a, b} false, so callers ask both ways to tell
// an arrival from a departure.
template <typename Device> bool anyMissing(const QList<Device> &from, const QList<Device> &in)
{
    return std::any_of(from.begin(), from.end(), [&in](const Device &device) {
        return std::none_of(
            in.begin(), in.end(), [&device](const Device &other) { return other.id == device.id; });
    });
}

bool isBluetooth(AudioSession::Port port)
{
    using Port = AudioSession::Port;
    return port == Port::BluetoothA2dp || port == Port::BluetoothHfp || port == Port::BluetoothLe;
}

} // namespace

// The parameter has been moved from by the time m_what is built, so the text comes from the
// member, which must be declared before m_what.
AudioSession::Failed::Failed(QString reason)
    : reason(std::move(reason))
    , m_what(this->reason.toStdString())
{ }

AudioSession &AudioSession::shared()
{
    static AudioSession *session = new AudioSession; // lives to the end of the process
    return *session;
}

// Does not look at the device lists, so the answer can differ from currentRoute().
QList<AudioSession::Port> AudioSession::outputs() const
{
    std::lock_guard hold(m_lock);
    if (m_outputs)
        return *m_outputs;
    // The desktop's sound server names devices, not what they reach: a USB headset and a USB
    // speaker, or a jack with headphones and one with a stereo, look alike. Reading the route as
    // a speaker errs on the side of never keeping other audio playing into a room while the
    // microphone listens.
    return {Port::Speaker};
}

// A copy made under the lock, so category, mode and options come from the same setCategory() call.
AudioSession::Configuration AudioSession::configuration() const
{
    std::lock_guard hold(m_lock);
    return m_configuration;
}

bool AudioSession::active() const
{
    std::lock_guard hold(m_lock);
    return m_active;
}

// A refusal is thrown before anything is stored, so the earlier choice stands. The other setters
// that can throw keep this order too.
void AudioSession::setCategory(Category category, Mode mode, Options options)
{
    std::lock_guard hold(m_lock);
    if (m_categoryRefusal)
        throw Failed(*m_categoryRefusal);
    // The sound server mixes every client on its own, so there is nothing to hand it: the
    // configuration is kept for those who ask what the app last chose.
    m_configuration = {category, mode, options};
}

void AudioSession::setActive(bool active, bool notifyOthers)
{
    // Other clients of the sound server never lose their audio to us, so there is no one to
    // tell that they may resume.
    Q_UNUSED(notifyOthers);
    std::lock_guard hold(m_lock);
    if (m_activationRefusal)
        throw Failed(*m_activationRefusal);
    m_active = active;
}

bool AudioSession::voiceHeld() const
{
    std::lock_guard hold(m_lock);
    return m_voiceHeld;
}

void AudioSession::setVoiceHeld(bool held)
{
    std::lock_guard hold(m_lock);
    m_voiceHeld = held;
}

// Changes outputs() alone: availableOutputs() and currentRoute() keep their own lists, and no
// change is signalled.
void AudioSession::setOutputsForTesting(QList<Port> outputs)
{
    std::lock_guard hold(m_lock);
    m_outputs = std::move(outputs);
}

// A refusal stays until resetForTesting(): each later call of that kind throws with this reason.
void AudioSession::failForTesting(Call call, QString reason)
{
    std::lock_guard hold(m_lock);
    switch (call) {
    case Call::SetCategory:
        m_categoryRefusal = std::move(reason);
        break;
    case Call::SetActive:
        m_activationRefusal = std::move(reason);
        break;
    // Also refuses setPreferredOutput() when that is given an id.
    case Call::SetPreferredInput:
        m_preferenceRefusal = std::move(reason);
        break;
    case Call::OverrideOutput:
        m_overrideRefusal = std::move(reason);
        break;
    }
}

// The id alone decides, and the first match wins. "alsa_input.pci-0000_00_1f.3.analog-stereo" is
// the built-in microphone; "alsa_output.pci-0000_00_1f.3.analog-stereo.monitor" has the same parts
// but ends in ".monitor" and becomes Other.
AudioSession::InputPort AudioSession::inputKind(const QByteArray &id)
{
    if (id.contains("bluez"))
        return InputPort::BluetoothHfp; // a headset's microphone is only there in hands-free mode
    // What the sound server hears of its own outputs is no microphone.
    if (id.contains("pci") && id.contains("analog") && !id.endsWith(".monitor"))
        return InputPort::BuiltInMic;
    return InputPort::Other;
}

// The first match wins. A card's "pci" output with "hdmi" in place of "analog" passes the speaker
// test and becomes Hdmi; a "usb" id with "analog" has no "pci" and becomes Usb. A "bluez" id that
// names neither hands-free nor headset counts as A2DP, and an id with no known part as LineOut.
AudioSession::Port AudioSession::outputKind(const QByteArray &id)
{
    if (id.contains("bluez"))
        return id.contains("handsfree") || id.contains("headset") ? Port::BluetoothHfp : Port::BluetoothA2dp;
    if (id.contains("pci") && id.contains("analog"))
        return Port::Speaker;
    if (id.contains("hdmi"))
        return Port::Hdmi;
    if (id.contains("usb"))
        return Port::Usb;
    return Port::LineOut;
}

// The caller holds m_lock. A tests' list counts even when empty: it then means a machine without
// inputs.
QList<AudioSession::Input> AudioSession::inputsLocked() const
{
    if (m_testInputs)
        return *m_testInputs;
    return m_following ? m_seenInputs : machineInputs();
}

QList<AudioSession::Output> AudioSession::outputsLocked() const
{
    if (m_testOutputs)
        return *m_testOutputs;
    return m_following ? m_seenOutputs : machineOutputs();
}

QList<AudioSession::Input> AudioSession::availableInputs() const
{
    std::lock_guard hold(m_lock);
    return inputsLocked();
}

QList<AudioSession::Output> AudioSession::availableOutputs() const
{
    std::lock_guard hold(m_lock);
    return outputsLocked();
}

// The choice as stored, which may name a device that has since gone. It is not cleared then, so it
// takes effect again when the device returns.
std::optional<QByteArray> AudioSession::preferredInput() const
{
    std::lock_guard hold(m_lock);
    return m_preferredInput;
}

void AudioSession::setPreferredInput(std::optional<QByteArray> id)
{
    std::lock_guard hold(m_lock);
    if (m_preferenceRefusal)
        throw Failed(*m_preferenceRefusal);
    // Checked against the list in force now; clearing the preference needs no device.
    if (id) {
        const QList<Input> inputs = inputsLocked();
        if (std::none_of(inputs.begin(), inputs.end(), [&id](const Input &input) { return input.id == *id; }))
            throw Failed(u"the input is not available"_s);
    }
    m_preferredInput = std::move(id);
}

std::optional<QByteArray> AudioSession::preferredOutput() const
{
    std::lock_guard hold(m_lock);
    return m_preferredOutput;
}

void AudioSession::setPreferredOutput(std::optional<QByteArray> id)
{
    std::lock_guard hold(m_lock);
    // Both checks concern an id only, so clearing the preferred output never throws Failed.
    if (id) {
        if (m_preferenceRefusal)
            throw Failed(*m_preferenceRefusal);
        const QList<Output> outputs = outputsLocked();
        if (std::none_of(
                outputs.begin(), outputs.end(), [&id](const Output &output) { return output.id == *id; }))
            throw Failed(u"the output is not available"_s);
    }
    m_preferredOutput = std::move(id);
}

AudioSession::Override AudioSession::outputOverride() const
{
    std::lock_guard hold(m_lock);
    return m_override;
}

void AudioSession::overrideOutput(Override override)
{
    std::lock_guard hold(m_lock);
    if (m_overrideRefusal)
        throw Failed(*m_overrideRefusal);
    // Stored whether or not a speaker is listed; without one the route takes the first output.
    m_override = override;
}

// The route has at most one input and one output. It is worked out on each call, so a preference
// whose device is missing simply drops out of it.
AudioSession::Route AudioSession::currentRoute() const
{
    std::lock_guard hold(m_lock);
    const QList<Input> inputs = inputsLocked();
    const QList<Output> outputs = outputsLocked();
    Route route;
    auto input = std::find_if(inputs.begin(), inputs.end(),
        [this](const Input &each) { return m_preferredInput && each.id == *m_preferredInput; });
    // No preference, or its device is gone: the first input stands in. With an empty list this is
    // end() again, and the route stays without an input.
    if (input == inputs.end())
        input = inputs.begin();
    if (input != inputs.end())
        route.inputs.append(*input);
    // The speaker override comes first, then the preferred output, then the Bluetooth partner of a
    // headset microphone, then the first output. With outputs HDMI, A2DP and speaker and a
    // headset's microphone preferred, the route uses A2DP; the override turns that into the
    // speaker. With no input preferred, a headset that is merely first in the list does not pull
    // the output along.
    auto output = outputs.begin();
    const auto preferred = std::find_if(outputs.begin(), outputs.end(),
        [this](const Output &each) { return m_preferredOutput && each.id == *m_preferredOutput; });
    if (m_override == Override::Speaker) {
        output = std::find_if(
            outputs.begin(), outputs.end(), [](const Output &each) { return each.kind == Port::Speaker; });
    } else if (preferred != outputs.end()) {
        output = preferred;
    } else if (input != inputs.end() && input->kind == InputPort::BluetoothHfp && m_preferredInput) {
        // The headset's microphone and its earpiece come as one.
        output = std::find_if(
            outputs.begin(), outputs.end(), [](const Output &each) { return isBluetooth(each.kind); });
    }
    // The kind looked for may not be there. With no outputs at all, begin() equals end() and
    // nothing is appended below.
    if (output == outputs.end())
        output = outputs.begin();
    if (output != outputs.end())
        route.outputs.append(*output);
    return route;
}

AudioRoutes &AudioSession::routes()
{
    bool follow = false;
    AudioRoutes *routes = nullptr;
    {
        std::lock_guard hold(m_lock);
        if (!m_routes)
            m_routes = new AudioRoutes; // lives to the end of the process, as the session does
        routes = m_routes;
        // Claimed under the lock, so of two threads calling at once only one starts the watch.
        // While tests' devices are set it is not started.
        if (!m_following && !m_testInputs) {
            m_following = true;
            follow = true;
        }
    }
    // Outside the lock, which refreshDevices() takes itself. It comes before the watch because,
    // with m_following set, the lists are read from what it stores.
    if (follow) {
        refreshDevices();
        routes->follow();
    }
    return *routes;
}

void AudioSession::refreshDevices()
{
    QList<Input> inputs = machineInputs();
    QList<Output> outputs = machineOutputs();
    std::optional<Change> reason;
    {
        std::lock_guard hold(m_lock);
        // An arrival wins over a departure in the same round: {a, b} to {b, c} is a new device,
        // {a, b} to {a} an old one gone. With the same ids the reason stays empty, and the change
        // is still told.
        if (anyMissing(inputs, m_seenInputs) || anyMissing(outputs, m_seenOutputs))
            reason = Change::NewDeviceAvailable;
        else if (anyMissing(m_seenInputs, inputs) || anyMissing(m_seenOutputs, outputs))
            reason = Change::OldDeviceUnavailable;
        // Stored even while tests' devices are set, so the lists are current once those are reset.
        m_seenInputs = std::move(inputs);
        m_seenOutputs = std::move(outputs);
        if (m_testInputs)
            return; // the tests' devices stand in for these
    }
    tell(reason);
}

void AudioSession::setDevicesForTesting(QList<Input> inputs, QList<Output> outputs)
{
    std::optional<Change> reason;
    {
        std::lock_guard hold(m_lock);
        // Compared with the list in force until now, which for a first call is the machine's own.
        const QList<Input> inputsBefore = inputsLocked();
        const QList<Output> outputsBefore = outputsLocked();
        if (anyMissing(inputs, inputsBefore) || anyMissing(outputs, outputsBefore))
            reason = Change::NewDeviceAvailable;
        else if (anyMissing(inputsBefore, inputs) || anyMissing(outputsBefore, outputs))
            reason = Change::OldDeviceUnavailable;
        // Both are set here and reset together, which is why other methods test m_testInputs
        // alone.
        m_testInputs = std::move(inputs);
        m_testOutputs = std::move(outputs);
    }
    tell(reason);
}

// The pointer is read under the lock and the signal sent after it, so a slot can ask the session
// for the new route. Before the first routes() call there is no object to connect to, and nothing
// is sent.
void AudioSession::tell(std::optional<Change> reason)
{
    AudioRoutes *routes = nullptr;
    {
        std::lock_guard hold(m_lock);
        routes = m_routes;
    }
    if (routes)
        Q_EMIT routes->changed(reason);
}

AudioRoutes::AudioRoutes(QObject *parent)
    : QObject(parent)
{ }

AudioRoutes::~AudioRoutes() = default;

// A second call changes nothing, so no signal is connected twice. Both signals lead to the same
// refresh, which reads inputs and outputs together; when one plug raises both, the second finds no
// difference and gives no reason.
void AudioRoutes::follow()
{
    if (m_devices)
        return;
    m_devices = new AudioDevices(this);
    connect(m_devices, &AudioDevices::inputsChanged, this, [] { AudioSession::shared().refreshDevices(); });
    connect(m_devices, &AudioDevices::outputsChanged, this, [] { AudioSession::shared().refreshDevices(); });
}

// The routes object, its watch and the lists seen stay, since callers may hold the reference. No
// change is signalled.
void AudioSession::resetForTesting()
{
    std::lock_guard hold(m_lock);
    m_outputs.reset();
    m_configuration = {};
    m_active = false;
    m_voiceHeld = false;
    m_categoryRefusal.reset();
    m_activationRefusal.reset();
    m_preferenceRefusal.reset();
    m_overrideRefusal.reset();
    m_preferredInput.reset();
    m_preferredOutput.reset();
    m_override = Override::None;
    m_testInputs.reset();
    m_testOutputs.reset();
}
