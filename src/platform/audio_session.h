#pragma once

#include <QByteArray>
#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <mutex>
#include <optional>
#include <string>

class AudioDevices;
class AudioRoutes;

// The device's one audio session, shared by everything in the app that plays or records: where
// sound currently goes, how the app means to use audio (category, mode, options) and whether it
// holds audio now. Each setting call may be refused and then throws `Failed`, leaving the
// session as it was. Any thread; the last configuration wins.
class AudioSession final
{
public:
    // What kind of output a route sends sound to.
    enum class Port { Speaker, LineOut, Hdmi, Usb, Headphones, BluetoothA2dp, BluetoothLe, BluetoothHfp };
    enum class Category { Ambient, SoloAmbient, Playback, Record, PlayAndRecord };
    enum class Mode { Default, SpokenAudio, VoiceChat, MoviePlayback };
    // The bits keep the values callers and stored settings know them by.
    enum class Option : unsigned {
        MixWithOthers = 1,
        DuckOthers = 2,
        AllowBluetooth = 4,
        DefaultToSpeaker = 8,
        AllowBluetoothA2dp = 32,
    };
    Q_DECLARE_FLAGS(Options, Option)

    struct Configuration
    {
        Category category = Category::SoloAmbient;
        Mode mode = Mode::Default;
        Options options;
        bool operator==(const Configuration &) const = default;
    };

    // The session refused a setting.
    class Failed : public std::exception
    {
    public:
        explicit Failed(QString reason);
        QString reason;
        const char *what() const noexcept override { return m_what.c_str(); }

    private:
        std::string m_what;
    };

    enum class Call { SetCategory, SetActive, SetPreferredInput, OverrideOutput };

    // What kind of microphone an input is.
    enum class InputPort { BuiltInMic, BluetoothHfp, Other };
    struct Input
    {
        InputPort kind = InputPort::Other;
        QString name;
        QByteArray id;
        bool operator==(const Input &) const = default;
    };
    struct Output
    {
        Port kind = Port::Speaker;
        QString name;
        QByteArray id;
        bool operator==(const Output &) const = default;
    };
    // Where sound comes from and goes to now.
    struct Route
    {
        QList<Input> inputs;
        QList<Output> outputs;
    };
    enum class Override { None, Speaker };
    // Why the route changed, by the values the platform gives them.
    enum class Change : unsigned { NewDeviceAvailable = 1, OldDeviceUnavailable = 2 };

    static AudioSession &shared();

    // The kinds of output of the current route; empty when sound goes nowhere.
    QList<Port> outputs() const;
    Configuration configuration() const;
    bool active() const;

    void setCategory(Category category, Mode mode, Options options);
    // `notifyOthers`: on deactivation, tells other apps they may resume their audio.
    void setActive(bool active, bool notifyOthers = false);

    // Whether a voice conversation holds the audio now: the session is then set the way the
    // conversation needs it, and players leave it alone. Its owner keeps it current.
    bool voiceHeld() const;
    void setVoiceHeld(bool held);

    // The devices there are, the system's default first.
    QList<Input> availableInputs() const;
    QList<Output> availableOutputs() const;
    // The input the app asks for; none leaves it to the system. Setting an input that is not
    // available is refused.
    std::optional<QByteArray> preferredInput() const;
    void setPreferredInput(std::optional<QByteArray> id);
    // The output the app asks for while no override holds; none leaves it to the system (and is
    // never refused). Setting an output that is not available is refused.
    std::optional<QByteArray> preferredOutput() const;
    void setPreferredOutput(std::optional<QByteArray> id);
    // Speaker sends sound to the built-in output whatever else is there.
    Override outputOverride() const;
    void overrideOutput(Override override);
    // The input and output in use: the preferred input, else the default one; the built-in
    // output under the speaker override, a Bluetooth output while a Bluetooth headset is the
    // preferred input, else the default output.
    Route currentRoute() const;

    // Main thread: tells of each change of the devices. It follows the machine's devices from
    // the first call on, unless tests give the devices.
    AudioRoutes &routes();

    // Tests: the route as given from now on.
    void setOutputsForTesting(QList<Port> outputs);
    // Tests: these devices from now on, in place of the machine's; the change is told as the
    // machine's would be.
    void setDevicesForTesting(QList<Input> inputs, QList<Output> outputs);
    // Tests: every such call is refused with `reason` from now on.
    void failForTesting(Call call, QString reason);
    // Tests: the system's route and devices, nothing refused, the configuration a fresh session
    // starts with, inactive, held by no voice conversation, no preferred input, no override.
    void resetForTesting();

    // How the sound server's device ids read: Bluetooth, the machine's own analog device or
    // anything else.
    static InputPort inputKind(const QByteArray &id);
    static Port outputKind(const QByteArray &id);

private:
    friend class AudioRoutes;
    AudioSession() = default;
    // Main thread: reads the devices again and tells what changed.
    void refreshDevices();
    void tell(std::optional<Change> reason);
    QList<Input> inputsLocked() const;
    QList<Output> outputsLocked() const;

    mutable std::mutex m_lock;
    std::optional<QList<Port>> m_outputs;
    Configuration m_configuration;
    bool m_active = false;
    bool m_voiceHeld = false;
    std::optional<QString> m_categoryRefusal;
    std::optional<QString> m_activationRefusal;
    std::optional<QString> m_preferenceRefusal;
    std::optional<QString> m_overrideRefusal;
    std::optional<QByteArray> m_preferredInput;
    std::optional<QByteArray> m_preferredOutput;
    Override m_override = Override::None;
    std::optional<QList<Input>> m_testInputs;
    std::optional<QList<Output>> m_testOutputs;
    // What the machine had at the last change, while its devices are followed.
    QList<Input> m_seenInputs;
    QList<Output> m_seenOutputs;
    bool m_following = false;
    AudioRoutes *m_routes = nullptr;
};

// The change signal of the audio session's route (main thread).
class AudioRoutes final : public QObject
{
    Q_OBJECT
public:
    explicit AudioRoutes(QObject *parent = nullptr);
    ~AudioRoutes() override;

Q_SIGNALS:
    // A device came or went (the reason), or another change of the route (none).
    void changed(std::optional<AudioSession::Change> reason);

private:
    friend class AudioSession;
    void follow();
    AudioDevices *m_devices = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AudioSession::Options)
