#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

class Capture;

// The coach's microphone: the app's one capture asked for 16 kHz mono s16le in chunks of about
// 100 ms. Both functions run on the capture's thread; the caller hands each chunk on.
class CoachEar : public QObject
{
    Q_OBJECT
public:
    static constexpr double sampleRate = 16000;
    using Chunk = std::function<void(QByteArray chunk)>;
    using Local = std::function<void(const QByteArray &chunk)>;

    explicit CoachEar(QObject *parent = nullptr);
    ~CoachEar() override;

    // Closes what was open, then opens the input; throws Capture::Trouble (NoInput for no device,
    // 0 Hz or no channels). `local`, when given, hears each chunk first, on the same thread.
    void open(Local local, Chunk chunk);
    void close();
    bool isOpen() const;
    float level() const;
    double heardAt() const;

Q_SIGNALS:
    // The input went away by itself.
    void interrupted();

private:
    std::unique_ptr<Capture> m_capture;
};
