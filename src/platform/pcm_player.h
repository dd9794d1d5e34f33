#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class PcmPlayerWorker;
class QThread;

// Plays a stream of float mono buffers at one rate on the default output device, back to back in
// the order they were scheduled, and tells of each once it has been played back. The device is
// written on a thread of the player's own (a busy main thread never makes it run dry), and how
// far playback has got is read from the device, not reckoned from the time written. Every
// method is called from the thread that made the player.
class PcmPlayer final : public QObject
{
    Q_OBJECT
public:
    // Why a start failed; nothing is running afterwards.
    class Trouble : public std::exception
    {
    public:
        explicit Trouble(QString reason);
        QString reason; // for the log, never shown as is
        const char *what() const noexcept override { return m_what.c_str(); }

    private:
        std::string m_what;
    };

    // Runs once on the player's thread when the buffer has been played back, or when stop() or
    // flush() drops it (which may be after they return, or on the calling thread).
    using Done = std::function<void()>;

    explicit PcmPlayer(int sampleRate, QObject *parent = nullptr);
    ~PcmPlayer() override; // stops

    int sampleRate() const { return m_sampleRate; }
    // True between a successful start() and stop().
    bool running() const { return m_running; }
    // Seconds of audio the device's own buffer holds between a write and the speaker; 0 before
    // a start.
    double deviceBufferSeconds() const { return m_deviceBuffer.load(); }
    // Seconds from the latest schedule() to its first samples written to the device, for the
    // figures of a developer's run.
    double handOverSeconds() const { return m_handOver.load(); }

    // The output that the next start opens, by its device id; empty is the default output.
    void setOutputDevice(QByteArray id) { m_outputDevice = std::move(id); }

    // Does nothing while running. Throws Trouble without an output device or when it refuses.
    void start();
    // Drops everything scheduled, telling each buffer done, and closes the device.
    void stop();
    // Drops everything scheduled and whatever the device still holds, telling each buffer
    // done; keeps running.
    void flush();
    // Plays after everything scheduled before. When not running the buffer is dropped and never
    // told done: the caller may hold a lock that its Done takes.
    void schedule(std::vector<float> samples, Done done);

    // Tests: an output without a device. While one is installed, players started from then on
    // play through it: time moves only by advance(), and every Done runs on the calling thread.
    class Fake
    {
    public:
        // start() finds no output device.
        bool noOutput = false;
        // The next this many starts are refused as if the output would not open.
        int refusals = 0;
        // A player that was refused once refuses every later start too, as an output left half
        // open does; only a player made anew starts.
        bool refusedStayRefused = false;
        // The players refused so far, while they live.
        std::vector<const PcmPlayer *> refused;
        // Every buffer scheduled on a running player, in order.
        std::vector<std::vector<float>> scheduled;

        // Plays on by `seconds`: each buffer whose end is passed is told done, in order. Time
        // with nothing scheduled plays silence.
        void advance(double seconds);
        // The output device goes away under every running player.
        void interrupt();
        // Buffers scheduled and not yet told done, over every player.
        int pending() const;
        // Players running now.
        int running() const;
    };
    static void setFakeForTesting(Fake *fake);

Q_SIGNALS:
    // The output stopped by itself (the device went away or failed); the player still counts
    // as running until stop().
    void interrupted();

private:
    // Fake only: empties the queue, telling every buffer in it done.
    void dropFakeQueue();
    friend class PcmPlayerWorker;
    struct Queued
    {
        std::vector<float> samples;
        Done done;
    };

    int m_sampleRate;
    QByteArray m_outputDevice;
    bool m_running = false;
    int m_run = 0; // counts starts: a loss reported by an earlier run is not this one's
    std::atomic<double> m_deviceBuffer = 0.0;
    std::atomic<double> m_handOver = 0.0;
    Fake *m_fake = nullptr; // the fake this run plays through, if any
    std::vector<Queued> m_fakeQueue;
    double m_fakePlayed = 0; // seconds of the queue's first buffer already played
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<PcmPlayerWorker> m_worker;
};
