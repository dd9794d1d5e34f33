#include "platform/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <QtEndian>

namespace {

// Zero crossings of the low-pass kernel on each side, counted at the output rate: a Blackman
// window over 24 of them passes speech flat and leaves what would alias about 74 dB down.
constexpr int crossingsEachSide = 24;
// The pass band ends short of the new Nyquist frequency, so the window's transition band lies
// below it rather than folding back across it.
constexpr double passBand = 0.45;

std::vector<double> lowPass(int half, double cutoff)
{
    std::vector<double> taps(size_t(2 * half + 1));
    double sum = 0;
    for (int at = -half; at <= half; ++at) {
        const double x = 2 * cutoff * at;
        const double sinc = at == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double phase = std::numbers::pi * at / (half + 1);
        const double window = 0.42 + 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase);
        taps[size_t(at + half)] = sinc * window;
        sum += sinc * window;
    }
    for (double &tap : taps)
        tap /= sum;
    return taps;
}

} // namespace

std::optional<Resample> Resample::converter(const QAudioFormat &from, double toRate)
{
    if (from.sampleFormat() == QAudioFormat::Unknown || from.channelCount() <= 0 || from.bytesPerSample() <= 0
        || from.sampleRate() <= 0 || !std::isfinite(toRate) || qRound64(toRate) <= 0)
        return std::nullopt;
    return Resample(from, qRound64(toRate));
}

Resample::Resample(const QAudioFormat &from, qint64 toRate)
    : m_format(from.sampleFormat())
    , m_channels(from.channelCount())
    , m_bytesPerSample(from.bytesPerSample())
    , m_inRate(from.sampleRate())
    , m_outRate(toRate)
{
    if (m_outRate < m_inRate) {
        const double ratio = double(m_outRate) / double(m_inRate);
        m_half = int(std::ceil(crossingsEachSide / ratio));
        m_taps = lowPass(m_half, passBand * ratio);
    } else {
        m_taps = {1.0};
    }
    m_history.assign(size_t(m_half), 0.0);
}

QByteArray Resample::run(const QByteArray &bytes)
{
    m_partial += bytes;
    const qsizetype frameBytes = qsizetype(m_channels) * m_bytesPerSample;
    const qsizetype frames = m_partial.size() / frameBytes;
    const char *data = m_partial.constData();
    m_history.reserve(m_history.size() + size_t(frames));
    for (qsizetype frame = 0; frame < frames; ++frame)
        m_history.push_back(sample(data + frame * frameBytes));
    m_partial.remove(0, frames * frameBytes);
    return convert();
}

QByteArray Resample::run(const std::vector<float> &mono)
{
    m_history.reserve(m_history.size() + mono.size());
    for (const float value : mono)
        m_history.push_back(std::isfinite(value) ? double(value) : 0.0);
    return convert();
}

double Resample::sample(const char *at) const
{
    switch (m_format) {
    case QAudioFormat::UInt8:
        return (double(quint8(*at)) - 128.0) / 128.0;
    case QAudioFormat::Int16: {
        qint16 value;
        std::memcpy(&value, at, sizeof value);
        return value / 32768.0;
    }
    case QAudioFormat::Int32: {
        qint32 value;
        std::memcpy(&value, at, sizeof value);
        return value / 2147483648.0;
    }
    case QAudioFormat::Float: {
        float value;
        std::memcpy(&value, at, sizeof value);
        return std::isfinite(value) ? double(value) : 0.0;
    }
    default:
        return 0;
    }
}

double Resample::filtered(qint64 index) const
{
    const double *around = m_history.data() + (index - m_base);
    if (m_half == 0)
        return *around;
    double sum = 0;
    for (int at = 0; at < int(m_taps.size()); ++at)
        sum += m_taps[size_t(at)] * around[at - m_half];
    return sum;
}

QByteArray Resample::convert()
{
    // Output k lies at stream frame m_half + k * in / out (after the leading silence). Counting
    // in whole numbers, not adding up a fractional step, keeps every output where it belongs
    // however the input is cut.
    const qint64 last = m_base + qint64(m_history.size()) - 1;
    QByteArray bytes;
    bytes.reserve(qsizetype(double(m_history.size()) * double(m_outRate) / double(m_inRate) + 2) * 2);
    const auto put = [&bytes](double value) {
        const auto scaled = qint16(std::clamp(std::lround(value * 32768.0), -32768L, 32767L));
        char out[2];
        qToLittleEndian(scaled, out);
        bytes.append(out, 2);
    };
    while (true) {
        const qint64 position = m_produced * m_inRate;
        const qint64 index = m_half + position / m_outRate;
        const qint64 remainder = position % m_outRate;
        if ((remainder == 0 ? index : index + 1) + m_half > last)
            break;
        const double here = filtered(index);
        put(remainder == 0 ? here
                           : here + (filtered(index + 1) - here) * double(remainder) / double(m_outRate));
        ++m_produced;
    }
    // Keeps the frames the next output still reads: from its filter's first tap on.
    const qint64 next = m_half + m_produced * m_inRate / m_outRate - m_half;
    const qint64 drop = std::clamp<qint64>(next - m_base, 0, qint64(m_history.size()));
    m_history.erase(m_history.begin(), m_history.begin() + drop);
    m_base += drop;
    // Both counts move by a whole second together, so they stay small over a long call.
    while (m_produced >= m_outRate && m_base >= m_inRate) {
        m_produced -= m_outRate;
        m_base -= m_inRate;
    }
    return bytes;
}
