#pragma once

#include <QFlags>
#include <QList>
#include <QString>

#include <exception>
#include <mutex>
#include <optional>
#include <string>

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

    enum class Call { SetCategory, SetActive };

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

    // Tests: the route as given from now on.
    void setOutputsForTesting(QList<Port> outputs);
    // Tests: every such call is refused with `reason` from now on.
    void failForTesting(Call call, QString reason);
    // Tests: the system's route, nothing refused, the configuration a fresh session starts
    // with, inactive, held by no voice conversation.
    void resetForTesting();

private:
    AudioSession() = default;

    mutable std::mutex m_lock;
    std::optional<QList<Port>> m_outputs;
    Configuration m_configuration;
    bool m_active = false;
    bool m_voiceHeld = false;
    std::optional<QString> m_categoryRefusal;
    std::optional<QString> m_activationRefusal;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AudioSession::Options)
