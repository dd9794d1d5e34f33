#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// What the platform layer asks of the desktop's media libraries (sound in and out, video,
// camera, speech synthesis), implemented by the module hollowquay-media beside the executable and
// loaded on first use (media_module.h): linked into the app, those libraries and the dozens they
// pull in cost every start a third of its time before its first paint. Only QtCore and QtGui
// types and callbacks cross this line, never an exception: the module keeps to itself and links
// nothing of ours. Every object is made, used and destroyed on one thread, the one that made it,
// and reports through its callbacks on that thread.
namespace media {

// Raw samples as QAudioFormat describes them.
struct PcmFormat
{
    int sampleRate = 0;
    int channels = 0;
    int sampleFormat = 0; // a QAudioFormat::SampleFormat
};

struct InputDevice
{
    QByteArray id;
    QString description;
    PcmFormat format; // the one asked for when the device takes it, else the device's own
};

// A device as the sound server lists it.
struct DeviceName
{
    QByteArray id;
    QString description;
};

// One input device being read.
class AudioInput
{
public:
    struct Events
    {
        std::function<void()> readable;
        std::function<void()> lost; // the device failed or went away
    };
    virtual ~AudioInput() = default;
    // What the device delivered since the last call.
    virtual QByteArray readAll() = 0;
};

struct OutputDevice
{
    QByteArray id;
    QString description;
    PcmFormat format; // the one asked for when the device takes it, else the device's own
};

// One output device written in push mode: the caller writes what fits and learns from
// processedUSecs() how far playback has got.
class AudioOutput
{
public:
    struct Events
    {
        std::function<void()> lost; // the device failed or went away
    };
    virtual ~AudioOutput() = default;
    // Bytes the device takes now without waiting.
    virtual qint64 bytesFree() const = 0;
    // Bytes taken.
    virtual qint64 write(const char *data, qint64 size) = 0;
    // Microseconds of the written audio played so far, since the open or the last discard().
    virtual qint64 processedUSecs() const = 0;
    // True when the device has run out of written audio (it plays silence meanwhile).
    virtual bool drained() const = 0;
    // The size of the device's own buffer, which lies between a write and the speaker.
    virtual qint64 bufferBytes() const = 0;
    // Drops everything written and not yet played, and starts again from nothing.
    virtual void discard() = 0;
};

// One clip from memory or a file, with its pictures when it is a video.
class Player
{
public:
    enum class Status { Other, Loaded, Invalid, Ended };
    struct Events
    {
        std::function<void(Status)> status;
        std::function<void(qint64 ms)> duration;
        std::function<void(const QString &reason)> failed;
        std::function<void(bool playing)> playing;
        std::function<void()> outputGone; // the output device it played to went away
    };
    virtual ~Player() = default;
    // Each stops what played before. The bytes are shared, not copied.
    virtual void setBytes(const QByteArray &bytes) = 0;
    virtual void setFile(const QString &path) = 0;
    // Where the pictures go, converted on the thread of the player; none makes no pictures.
    virtual void setFrames(std::function<void(const QImage &)> frame) = 0;
    virtual qint64 duration() const = 0; // milliseconds
    virtual qint64 position() const = 0;
    virtual void setPosition(qint64 ms) = 0;
    virtual void setRate(double rate) = 0;
    virtual bool failed() const = 0;
    virtual bool hasAudio() const = 0;
    virtual bool hasOutput() const = 0; // an output device to play to
    virtual bool playing() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
};

class Synthesizer
{
public:
    enum class State { Ready, Speaking, Paused, Error };
    struct Events
    {
        std::function<void(State)> state;
        std::function<void(const QString &reason)> failed;
    };
    virtual ~Synthesizer() = default;
    virtual void setEvents(Events events) = 0;
    // False when the engine is broken or has no voice.
    virtual bool canSpeak() const = 0;
    virtual QString engine() const = 0;
    virtual QString errorString() const = 0;
    virtual QList<QLocale> locales() const = 0;
    virtual QLocale locale() const = 0;
    // Picks that locale's first voice.
    virtual void setLocale(const QLocale &locale) = 0;
    // The voice the engine started with.
    virtual bool speaksInFirstVoice() const = 0;
    virtual void takeFirstVoice() = 0;
    virtual void say(const QString &text) = 0;
    // Cuts off what is being said.
    virtual void stop() = 0;
};

// The default camera with a preview and a shutter.
class Camera
{
public:
    struct Events
    {
        std::function<void(const QImage &)> frame;
        std::function<void(bool)> ready; // whether a photo can be taken now
        std::function<void(const QImage &)> captured;
        std::function<void()> failed;
    };
    // Safe from inside one of its own callbacks.
    virtual ~Camera() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void capture() = 0;
};

// Lives as long as the watch should.
class DeviceWatch
{
public:
    virtual ~DeviceWatch() = default;
};

class Backend
{
public:
    virtual bool hasAudioInput() const = 0;
    virtual bool hasAudioOutput() const = 0;
    virtual bool hasCamera() const = 0;
    virtual std::unique_ptr<DeviceWatch> watchDevices(
        std::function<void()> inputsChanged, std::function<void()> outputsChanged)
        = 0;

    // None without an input device.
    virtual std::optional<InputDevice> defaultInput(const PcmFormat &wanted) const = 0;
    // Starts reading on the calling thread, `bufferBytes` at a time; null, with `failure` set,
    // when the device does not start.
    virtual std::unique_ptr<AudioInput> openInput(
        const InputDevice &device, int bufferBytes, AudioInput::Events events, QString *failure)
        = 0;

    virtual std::unique_ptr<Player> player(Player::Events events) = 0;

    // The input of that id, while it is there.
    virtual std::optional<InputDevice> input(const QByteArray &id, const PcmFormat &wanted) const = 0;
    // None without an output device.
    virtual std::optional<OutputDevice> defaultOutput(const PcmFormat &wanted) const = 0;
    // Starts writing on the calling thread with a device buffer of `bufferBytes`; null, with
    // `failure` set, when the device does not start.
    virtual std::unique_ptr<AudioOutput> openOutput(
        const OutputDevice &device, int bufferBytes, AudioOutput::Events events, QString *failure)
        = 0;

    virtual QStringList speechEngines() const = 0;
    // The named engine, or the default one for an empty name.
    virtual std::unique_ptr<Synthesizer> synthesizer(const QString &engine) = 0;

    virtual std::unique_ptr<Camera> camera(Camera::Events events) = 0;

    // The sound devices there are, the default one first.
    virtual QList<DeviceName> audioInputs() const = 0;
    virtual QList<DeviceName> audioOutputs() const = 0;
    // The output of that id, while it is there.
    virtual std::optional<OutputDevice> output(const QByteArray &id, const PcmFormat &wanted) const = 0;

protected:
    ~Backend() = default; // the module's own, never deleted
};

// The module's one exported function: its backend, made on the first call.
using Entry = Backend *(*)();
inline constexpr char entryName[] = "hollowquay_media_backend";

} // namespace media
