#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/resample.h"

class CaptureWorker;
class QThread;

// Plain microphone capture: signed 16-bit little-endian mono samples at the rate the caller
// asks for, handed over in chunks of about 100 ms. The device is read on a thread of the
// capture's own and whatever format it gives is converted here (Resample: input channel 0
// alone), so the handler runs on that thread and must hand the chunk over to whoever needs it;
// it never touches a widget.
class Capture final : public QObject
{
    Q_OBJECT
public:
    // Why a start failed; nothing is running afterwards.
    class Trouble : public std::exception
    {
    public:
        enum class Kind {
            NoInput, // no input device, or it reports no sample rate or no channels
            Failed, // the device refused to start
        };
        Trouble(Kind kind, QString reason);
        Kind kind;
        QString reason; // for the log, never shown as is
        const char *what() const noexcept override { return m_what.c_str(); }

    private:
        std::string m_what;
    };

    // One chunk, on the capture thread, after level() has been updated for it.
    using Handler = std::function<void(QByteArray chunk)>;

    explicit Capture(double sampleRate, QObject *parent = nullptr);
    ~Capture() override; // stops

    double sampleRate() const { return m_sampleRate; }
    // True between a successful start() and stop().
    bool running() const { return m_running; }
    // Seconds since 1970 of the last chunk, also set at start; 0 before the first start.
    double heardAt() const { return m_heardAt.load(); }
    // Peak of the last chunk relative to full scale (32767), 0…1; 0 after stop().
    float level() const { return m_level.load(); }
    // What the input delivers, as the last start opened it; invalid before.
    QAudioFormat inputFormat() const { return m_inputFormat; }
    // Seconds from the device's buffer arriving to the last chunk it completed being handed on
    // (conversion, cutting and the handler), for the figures of a developer's run.
    double handOverSeconds() const { return m_handOver.load(); }

    // The input that the next start opens, by its device id; empty is the default input.
    void setInputDevice(QByteArray id) { m_inputDevice = std::move(id); }

    // Does nothing while running. Throws Trouble when the input cannot be opened.
    void start(Handler handler);
    // Stops reading and drops the handler; no chunk is handed over once it returns.
    void stop();

    // Tests: a microphone without a device. While one is installed every capture started reads
    // from it instead: start() throws `failure` when set, and feed() hands a chunk to each running
    // capture on the calling thread (any thread).
    class Fake
    {
    public:
        std::unique_ptr<Trouble> failure;
        // The input the device reports; fed bytes are in it and are converted as a device's
        // are. Unset: what the capture asks for, and fed bytes are handed on as they are.
        std::optional<QAudioFormat> format;
        void feed(const QByteArray &chunk);
        // Every running capture reports its input lost, as a device that goes away does.
        void interrupt();
        // Captures running now.
        int running() const;
    };
    static void setFakeForTesting(Fake *fake);
    // Whether the app may record. Desktops ask no permission: recording is possible when an input
    // device exists. Under a fake, a `failure` of kind Failed stands for a refusal.
    static bool permitted();
    // Whether the machine has a microphone at all. Under a fake, a `failure` of kind NoInput
    // stands for none.
    static bool present();
    // The words for a machine without any microphone.
    static QString noneFound();

Q_SIGNALS:
    // The input stopped by itself (the device went away or failed). Emitted on the capture's
    // own thread of creation; the capture still counts as running until stop().
    void interrupted();

private:
    friend class CaptureWorker;
    // Any thread: measures the chunk and hands it to the handler, unless stop() came first.
    void take(QByteArray chunk);
    // Any thread: interrupted() on the capture's thread, if run `run` is still the one running.
    static void reportLost(Capture *capture, int run);
    void startDevice();
    void stopDevice();
    void startFake(Handler handler, int run);

    double m_sampleRate;
    bool m_running = false;
    std::atomic<double> m_heardAt = 0.0;
    std::atomic<float> m_level = 0.0F;
    std::atomic<double> m_handOver = 0.0;
    QAudioFormat m_inputFormat;
    QByteArray m_inputDevice;
    std::optional<Resample> m_fakeConverter; // a fake's input to ours, under m_handlerLock
    // Held while a chunk is handed over, so stop() waits for one in progress.
    std::mutex m_handlerLock;
    Handler m_handler;
    int m_run = 0; // counts starts: a loss reported by an earlier run is not this one's
    const Fake *m_fake = nullptr; // the fake this run reads from, if any
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<CaptureWorker> m_worker;
};
