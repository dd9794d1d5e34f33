#pragma once

#include <QAudioFormat>
#include <QByteArray>

#include <optional>
#include <vector>

// Turns one stream of raw input in some format into signed 16-bit little-endian mono at another
// rate: input channel 0 alone (a mix of the channels would comb-filter a stereo pair and pick up
// whatever the second microphone hears), low-passed below the new Nyquist frequency before a
// rate drop so that 48 kHz speech does not alias at 24 kHz, linearly interpolated when the rate
// rises. It keeps what a buffer boundary cuts off (part of a frame, the filter's history, where
// the next output falls), so one converter serves one continuous stream and the output does not
// depend on where the stream is cut. One per stream, used on one thread at a time.
class Resample
{
public:
    // None when the input format cannot be read or either rate is not above 0.
    static std::optional<Resample> converter(const QAudioFormat &from, double toRate);

    // The converted audio of the next piece of the stream; empty when it completes no output
    // sample (an empty piece, a part of a frame, the first samples of a drop while the filter
    // fills).
    QByteArray run(const QByteArray &bytes);

    // The same for float samples of one channel at the input rate (playback to a device of
    // another rate).
    QByteArray run(const std::vector<float> &mono);

private:
    Resample(const QAudioFormat &from, qint64 toRate);
    double sample(const char *at) const;
    QByteArray convert();
    // Channel 0 of frame `index` of the stream, low-passed when the rate drops.
    double filtered(qint64 index) const;

    QAudioFormat::SampleFormat m_format;
    int m_channels;
    int m_bytesPerSample;
    qint64 m_inRate;
    qint64 m_outRate;
    int m_half = 0; // taps each side of the centre
    std::vector<double> m_taps; // 2 * m_half + 1, summing to 1
    QByteArray m_partial; // a frame cut by the buffer's end
    // Channel 0 of the input not yet used up; m_history[0] is stream frame m_base. The stream
    // starts after m_half frames of silence, so the filter has a history from the first frame.
    std::vector<double> m_history;
    qint64 m_base = 0;
    qint64 m_produced = 0; // outputs made so far
};
